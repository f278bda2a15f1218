#include "sale/response_texts.h"

#include <cstring>

namespace txncore::sale {
namespace {

struct BankRow {
    int code;
    const char* text;
    bool signInAgain;
};

// Codes are read as hexadecimal, so "51" is 0x51 and "A0" is 0xA0.
constexpr BankRow kBankRows[] = {
    {0x00, "承兑或交易成功", false},
    {0x01, "查发卡行", true},
    {0x02, "可电话向发卡行查询", false},
    {0x03, "商户未登记", false},
    {0x04, "没收卡,请联系收单行", false},
    {0x05, "发卡行不予承兑", false},
    {0x06, "发卡行故障", false},
    {0x07, "特殊条件下没收卡", false},
    {0x09, "交易正在处理中,请稍后", false},
    {0x12, "无效交易", false},
    {0x13, "无效金额", false},
    {0x14, "无效卡号", false},
    {0x15, "此卡无对应发卡行", false},
    {0x19, "请重新交易", false},
    {0x20, "无效应答", false},
    {0x21, "不做任何处理", false},
    {0x22, "怀疑操作有误,POS状态与中心不符，可重新签到", true},
    {0x23, "不可接受的交易费", false},
    {0x25, "找不到原始交易", false},
    {0x30, "报文格式错误,请重试", false},
    {0x31, "此卡不能受理", false},
    {0x33, "过期的卡,请没收", false},
    {0x34, "有作弊嫌疑的卡,请没收", false},
    {0x35, "有作弊嫌疑的卡,请联系收单行", false},
    {0x36, "受限制的卡,请没收", false},
    {0x37, "有作弊嫌疑的卡,请联系收单行", false},
    {0x38, "密码错误次数超限,请没收", false},
    {0x39, "无此信用卡账户", false},
    {0x40, "发卡行不支持的交易", false},
    {0x41, "挂失卡,请没收", false},
    {0x42, "无此账户", false},
    {0x43, "被窃卡,请没收", false},
    {0x44, "无此投资账户", false},
    {0x51, "账户内余额不足", false},
    {0x52, "无此支票账户", false},
    {0x53, "无此储蓄卡账户", false},
    {0x54, "过期的卡", false},
    {0x55, "不正确的PIN,密码输错", false},
    {0x56, "无此卡记录", false},
    {0x57, "不允许持卡人进行的交易", false},
    {0x58, "不允许终端进行的交易", false},
    {0x59, "有作弊嫌疑", false},
    {0x60, "受卡方请与安全保密部门联系", false},
    {0x61, "超出取款金额限制", false},
    {0x62, "受限制的卡", false},
    {0x63, "违反安全保密规定", false},
    {0x64, "原始金额不正确", false},
    {0x65, "超出取款次数限制", false},
    {0x66, "受卡方请与收单行安全保密部门联系", false},
    {0x67, "捕捉(没收卡)", false},
    {0x68, "交易超时,请重试", false},
    {0x75, "允许的输入PIN次数超限", false},
    {0x77, "需要向网络中心签到,POS批次与网络中心不一致", true},
    {0x79, "脱机交易对账不平", false},
    {0x90, "日期切换正在处理,请稍后", false},
    {0x91, "发卡行或交换中心不能操作,请稍后", false},
    {0x92, "金融机构或中间网络设施找不到或无法达到", false},
    {0x93, "交易违法、不能完成", false},
    {0x94, "重复交易,查询网络中心，可重新签到作交易", true},
    {0x95, "调节控制错", false},
    {0x96, "交换中心系统异常、失效", false},
    {0x97, "终端号未登记", false},
    {0x98, "交换中心收不到发卡行应答", false},
    {0x99, "PIN格式错,可重新签到作交易", true},
    {0xA0, "MAC校验错,可重新签到作交易", true},
};
static_assert(sizeof kBankRows / sizeof kBankRows[0] == 65);

int HexValueSkippingBlanks(const char* text, int length) {
    int value = 0;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        if (value > 0x7FFFFFF) return -1;
        value = value * 16 + d;
    }
    return value;
}

struct AnswerRow {
    const char* code;
    const char* text;
    bool servicePhone;
};

constexpr AnswerRow kAnswerRows[] = {
    {"00", "交易成功，返回码：", false},
    {"01", "查发卡方，请联系客服：", true},
    {"40", "请求的功能尚不支持，请联系客服：", true},
    {"A0", "MAC鉴别失败，请重新交易，返回码：", false},
    {"99", "PIN格式错误，请联系客服：", true},
    {"25", "原始交易找不到，请联系客服：", true},
    {"93", "批次号和签到时不一致，请联系客服：", true},
    {"55", "没有输入pin，请输入正确密码 返回码：", false},
    {"97", "终端号找不到，请联系客服：", true},
    {"03", "商户号和数据库中不一致，请联系客服：", true},
    {"05", "卡状态正常，请联系客服：", true},
    {"41", "卡状态挂失，请联系客服：", true},
    {"34", "卡状态黑名单，请联系客服：", true},
    {"51", "卡余额不足，请联系客服：", true},
    {"61", "卡状态超限额，请联系客服：", true},
    {"54", "卡状态异常，请联系客服：", true},
    {"62", "卡状态未激活，请联系客服：", true},
    {"22", "卡非法交易，请联系客服：", true},
    {"64", "原始金额不正确，请联系客服：", true},
    {"58", "权限不足，请联系客服：", true},
    {"13", "无效金额，请联系客服：", true},
    {"90", "日结处理中，请联系客服：", true},
    {"56", "原始账号不正确，请联系客服：", true},
    {"57", "不允许无pin交易，请联系客服：", true},
    {"12", "和原始交易处理码不匹配，请联系客服：", true},
};

}  // namespace

int BankRespText(const char* code, int length, char* out) {
    if (!code || !out || length <= 0) return -1;
    std::memset(out, 0, 512);
    const int value = HexValueSkippingBlanks(code, length);
    for (const BankRow& r : kBankRows) {
        if (r.code != value) continue;
        std::strncpy(out, r.text, 511);
        return r.signInAgain ? kSignInAgain : 0;
    }
    std::strncpy(out, "未知错误", 511);
    return 0;
}

bool SignInAnswerText(int kind, const char* code, std::string& out, const std::string& servicePhone) {
    if (!code) return false;
    char key[5] = {};
    std::strncpy(key, code, 4);
    for (const AnswerRow& r : kAnswerRows) {
        if (std::strcmp(key, r.code) != 0) continue;
        std::string text = r.text;
        if (kind == 10 && std::strcmp(r.code, "51") == 0) text = "卡积分不足，请联系客服：";
        // The code is appended as text, never used as a format.
        out = r.servicePhone ? text + servicePhone + " 返回码：" + key : text + key;
        return true;
    }
    return false;
}

}  // namespace txncore::sale

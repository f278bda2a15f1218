#include "codec/iso_field_table.h"

namespace codec {
namespace {

constexpr IsoPacking P = IsoPacking::Plain;
constexpr IsoPacking B = IsoPacking::Bcd;
constexpr IsoLenKind FIX = IsoLenKind::Fixed;
constexpr IsoLenKind K1 = IsoLenKind::Unsupported;
constexpr IsoLenKind LL = IsoLenKind::LLVar;
constexpr IsoLenKind LLL = IsoLenKind::LLLVar;
constexpr IsoContent TXT = IsoContent::Text;
constexpr IsoContent DIG = IsoContent::Digits;
constexpr IsoContent HEX = IsoContent::Hex;

// The bank host's POS layout.
constexpr IsoFieldDef kRows[129] = {
    {P, "", 0, FIX, TXT},
    {IsoPacking::Bitmap, "位图", 8, FIX, HEX},
    {B, "帐号", 22, LL, HEX},
    {B, "处理码", 6, FIX, DIG},
    {B, "交易金额", 12, FIX, DIG},
    {P, "无定义", 12, FIX, TXT},
    {P, "无定义", 12, FIX, TXT},
    {P, "交易日期和时间", 10, FIX, TXT},
    {P, "无定义", 8, FIX, TXT},
    {P, "无定义", 8, FIX, TXT},
    {P, "无定义", 8, FIX, TXT},
    {B, "流水号", 6, FIX, DIG},
    {B, "交易时间", 6, FIX, DIG},
    {B, "交易日期", 4, FIX, DIG},
    {B, "卡有效期", 4, FIX, DIG},
    {B, "清算日期", 4, FIX, DIG},
    {P, "无定义", 4, FIX, TXT},
    {P, "DATE, CAPTURE", 4, FIX, TXT},
    {P, "MERCHANT'S TYPE", 4, FIX, TXT},
    {P, "无定义", 3, FIX, TXT},
    {P, "无定义", 3, FIX, TXT},
    {P, "无定义", 3, FIX, TXT},
    {B, "POS输入方式码", 3, FIX, DIG},
    {B, "卡序列号", 3, FIX, TXT},
    {B, "网络服务方式", 3, FIX, HEX},
    {B, "服务点条件码", 2, FIX, DIG},
    {B, "服务点PIN获取码", 2, FIX, DIG},
    {P, "无定义", 1, FIX, TXT},
    {P, "field27", 6, FIX, TXT},
    {P, "无定义", 8, K1, TXT},
    {P, "无定义", 8, K1, TXT},
    {P, "无定义", 8, K1, TXT},
    {B, "受理方标识码", 11, LL, HEX},
    {P, "FORWARDING INSTITUTION ID. CODE", 11, LL, TXT},
    {P, "订单号", 20, FIX, TXT},
    {B, "二磁数据", 37, LL, DIG},
    {B, "三磁数据", 104, LLL, DIG},
    {P, "参考号", 12, FIX, TXT},
    {P, "授权号", 6, FIX, TXT},
    {P, "响应码", 2, FIX, TXT},
    {P, "无定义", 3, FIX, TXT},
    {P, "终端号", 8, FIX, TXT},
    {P, "商户号", 15, FIX, TXT},
    {P, "CARD ACCEPTOR NAME LOCATION", 40, FIX, TXT},
    {P, "附加响应数据", 25, LL, TXT},
    {P, "无定义", 76, LL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "附加数据-私有", 999, LLL, TXT},
    {B, "附加数据-私有", 999, LLL, HEX},
    {P, "交易币种", 3, FIX, TXT},
    {P, "CURRENCY CODE,SETTLEMENT", 3, FIX, TXT},
    {P, "无定义", 3, FIX, TXT},
    {P, "个人密码", 8, FIX, HEX},
    {B, "安全控制信息", 16, FIX, DIG},
    {P, "余额", 40, LLL, TXT},
    {B, "IC卡数据域", 255, LLL, TXT},
    {P, "BRISKO交易信息域", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "PBOC电子钱包标准的交易信息", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "自定义域", 1, LLL, TXT},
    {P, "原始信息域", 999, LLL, TXT},
    {P, "自定义域", 999, LLL, DIG},
    {P, "自定义域", 999, LLL, TXT},
    {P, "MAC", 8, FIX, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 1, FIX, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "SYSTEM MANAGEMENT INformATION CODE", 3, FIX, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 6, FIX, TXT},
    {P, "NUMBER OF CREDITS", 10, FIX, TXT},
    {P, "REVERSAL NUMBER OF CREDITS", 10, FIX, TXT},
    {P, "NUMBER OF DEBITS", 10, FIX, TXT},
    {P, "REVERSAL NUMBER OF DEBITS", 10, FIX, TXT},
    {P, "NUMBER OF TRANSFER", 10, FIX, TXT},
    {P, "REVERSAL NUMBER OF TRANSFER", 10, FIX, TXT},
    {P, "NUMBER OF INQUIRS", 10, FIX, TXT},
    {P, "AUTHORIZATION NUMBER", 10, FIX, TXT},
    {P, "无定义", 12, FIX, TXT},
    {P, "CREDITS,TRANSCATION FEEAMOUNT", 12, FIX, TXT},
    {P, "无定义", 12, FIX, TXT},
    {P, "DEBITS,TRANSCATION FEEAMOUNT", 12, FIX, TXT},
    {P, "AMOUNT OF CREDITS", 16, FIX, TXT},
    {P, "REVERSAL AMOUNT OF CREDITS", 16, FIX, TXT},
    {P, "AMOUNT OF DEBITS", 16, FIX, TXT},
    {P, "REVERSAL AMOUNT OF DEBITS", 16, FIX, TXT},
    {P, "ORIGINAL DATA ELEMENTS", 42, FIX, TXT},
    {P, "FILE UPDATE CODE", 1, FIX, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "SERVICE INDICATOR", 7, FIX, TXT},
    {P, "REPLACEMENT AMOUNTS", 42, FIX, TXT},
    {P, "无定义", 8, FIX, TXT},
    {P, "AMOUNT OF NET SETTLEMENT", 16, FIX, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "SETTLEMENT INSTITUTION ID", 11, LL, TXT},
    {B, "接收机构标识码", 11, LL, DIG},
    {P, "FILENAME", 17, LL, TXT},
    {P, "ACCOUNT IDENTIFICATION1", 28, LL, TXT},
    {P, "ACCOUNT IDENTIFICATION2", 28, LL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "NEW PIN DATA", 8, LLL, HEX},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "无定义", 999, LLL, TXT},
    {P, "MAC", 8, FIX, HEX},
};

}  // namespace

CIsoFieldTable::CIsoFieldTable(IsoVariant variant) : variant_(variant) {
    DefineFields();
}

void CIsoFieldTable::DefineFields() {
    for (int n = 0; n <= 128; ++n) fields_[n] = kRows[n];
    if (variant_ == IsoVariant::PaymentCore) fields_[55].packing = IsoPacking::Plain;
    for (int n = 0; n <= 128; ++n) {
        const IsoFieldDef& d = fields_[n];
        IsoFieldPlan& p = plans_[n];
        p.maxLength = static_cast<std::uint16_t>(d.maxLength);
        p.fixedBytes = static_cast<std::uint16_t>(d.fixedBytes());
        p.bcd = d.packing == IsoPacking::Bcd;
        p.content = d.content;
        switch (d.lenKind) {
            case IsoLenKind::Fixed: p.prefix = 0, p.lenLimit = p.maxLength; break;
            case IsoLenKind::LLVar: p.prefix = 1, p.lenLimit = 99; break;
            case IsoLenKind::LLLVar: p.prefix = 2, p.lenLimit = 999; break;
            default: p.prefix = kIsoNoPrefix, p.lenLimit = 0; break;
        }
    }
}

}  // namespace codec

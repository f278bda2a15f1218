#include "bankgate/bank.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bankgate/frame.h"
#include "bankgate/orders.h"
#include "bankgate/posting.h"
#include "base/json_text.h"
#include "base/local_time.h"
#include "fixed_text.h"

namespace bankgate {

namespace {

constexpr int kTimeoutSeconds = 30;
constexpr std::size_t kBodyMax = 511;

BankallRequest& Request() {
    static BankallRequest* r = new BankallRequest{};
    return *r;
}

BankallResponse& Response() {
    static BankallResponse* r = new BankallResponse{};
    return *r;
}

using PayErrorFn = int (*)(char*, char*, char*);
using SaleFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                       const char*, const char*, const char*, char*, int);
using ReverseFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                          const char*, const char*, const char*, const char*, char*);
using SigninFn = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, char*);

void Fill(char* field, std::size_t size, char c) {
    std::memset(field, c, size - 1);
    field[size - 1] = 0;
}

// The fields every operation writes.
void WriteOutcome(BankallResponse& r, int result) {
    char code[16];
    std::snprintf(code, sizeof code, "%02d", result);
    PutFixed(r.result, code);
    PutFixed(r.zeros4, "0000");
    PutFixed(r.zeros6, "000000");
    PutFixed(r.amount, Request().amount);
    PutFixed(r.merchNo, CurrentSale().m_strMerchNo);
    PutFixed(r.termNo, CurrentSale().m_strTermNo);
    PutFixed(r.check, Request().check);
}

std::string Width(const char* text, std::size_t n) {
    const std::size_t have = std::strlen(text);
    return have >= n ? std::string(text, n) : std::string(n - have, '0') + text;
}

std::string PayErrorText(const char* fallback) {
    auto payError = reinterpret_cast<PayErrorFn>(PaymentExport("GetPayError"));
    char bank[8] = {}, front[8] = {}, text[520] = {};
    if (payError) payError(bank, front, text);
    return text[0] ? std::string(text) : std::string(fallback);
}

}  // namespace

void ResetBankallResponse(BankallResponse& r) {
    std::memset(&r, 0, sizeof r);
    PutFixed(r.result, "01");
    Fill(r.zeros4, sizeof r.zeros4, '0');
    Fill(r.cardNo, sizeof r.cardNo, '0');
    Fill(r.zeros6, sizeof r.zeros6, '0');
    Fill(r.amount, sizeof r.amount, '0');
    Fill(r.merchNo, sizeof r.merchNo, '0');
    Fill(r.termNo, sizeof r.termNo, '0');
    Fill(r.zeros6b, sizeof r.zeros6b, '0');
    PutFixed(r.orderDate, "0000");
    Fill(r.orderTime, sizeof r.orderTime, '0');
    Fill(r.zeros12, sizeof r.zeros12, '0');
    Fill(r.zeros6c, sizeof r.zeros6c, '0');
    Fill(r.zeros4b, sizeof r.zeros4b, '0');
    Fill(r.check, sizeof r.check, '0');
    PutFixed(r.unused, "00");
}

int SetCharToStc(BankallRequest& req, const std::string& body) {
    WriteDailyLog("begin...", "SetCharToStc");
    WriteDailyLog(body, "输入值：");
    auto part = [&](std::size_t at, std::size_t n) { return at < body.size() ? body.substr(at, n) : std::string(); };
    PutFixed(req.field1, part(0, 8));
    PutFixed(req.field2, part(8, 8));
    PutFixed(req.transType, part(16, 2));
    PutFixed(req.amount, part(18, 12));
    PutFixed(req.check, part(0, 3));
    WriteDailyLog("end...", "SetCharToStc");
    return 0;
}

int SetReqChar(const BankallResponse& r, char* output) {
    std::string out = r.result;
    out += r.zeros4;
    const std::size_t card = std::strlen(r.cardNo);
    out += std::string(card < 20 ? 20 - card : 0, '0') + r.cardNo;
    out += r.zeros6;
    out += r.amount;
    char length[8];
    std::snprintf(length, sizeof length, "%02d", static_cast<int>(std::strlen(r.message)));
    out += length;
    out += r.message;
    // The numbers come from the caller's record: kept at their widths so the
    // fields behind them stay where the reader looks.
    out += Width(r.merchNo, sizeof r.merchNo - 1);
    out += Width(r.termNo, sizeof r.termNo - 1);
    for (const char* f : {r.zeros6b, r.orderDate, r.orderTime, r.zeros12, r.zeros6c, r.zeros4b, r.check}) out += f;
    std::strcat(output, out.c_str());
    WriteDailyLog(output, "输出值");
    WriteDailyLog("end...", "SetReqChar");
    return 0;
}

int DownloadSaleOrder(const HostContext& sale, const std::string& orderNo, BankallResponse& r) {
    const LocalTime t = NowLocal();
    char now[32];
    std::snprintf(now, sizeof now, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    Json::Value root(Json::objectValue);
    MakeAppHead("1003", root["AppHead"]);
    root["CYInstNo"] = sale.m_strInstNo;
    root["CYMerchNo"] = sale.m_strMerchNo;
    root["CYTermNo"] = sale.m_strTermNo;
    root["HaveDownload"] = "0";
    root["MaxOneBatch"] = "10";
    root["ThisBatchNum"] = "10";
    root["OrderId"] = orderNo;
    root["UserName"] = sale.m_strUserId;
    root["Sign"] = "";
    root["StartDate"] = now;
    root["EndDate"] = now;
    const std::string request = WriteJsonCompact(root);
    WriteDailyLog(request, "订单下载发送:");
    std::string reply;
    char error[1024] = {};
    const int rc = PostJson(sale.m_strDownUrl, request, reply, kTimeoutSeconds, error);
    if (rc != 0 || reply.empty()) {
        WriteDailyLog("1003订单下载失败,原因为:网络故障", "订单下载交易");
        return -1;
    }
    const std::string answerText = AnswerOf(reply, request);
    WriteDailyLog(answerText, "Json订单下载返回:");
    Json::Value answer;
    if (!ParseJsonText(answerText, answer) || !answer.isObject()) {
        WriteDailyLog("1003部分订单下载失败,原因为:前置返回报文有误", "订单下载交易");
        return 0;
    }
    if (JsonMemberText(answer, "RetCode").rfind("00", 0) != 0) {
        WriteDailyLog("1003订单下载失败,原因为:" + JsonMemberText(answer, "RetMessage"), "订单下载交易");
        return 0;
    }
    const std::string total = JsonMemberText(answer, "OrderTotalNum");
    int count = std::atoi(total.c_str());
    if (count > 10) count = 10;
    WriteDailyLog(total, "订单个数：");
    for (int i = 1; i <= count; ++i) {
        const Json::Value& order = answer["OrderData" + std::to_string(i)];
        if (!order.isObject()) continue;
        const Json::Value& data = order["TransData"];
        PutFixed(r.cardNo, JsonMemberText(data, "CardNo"));
        const std::string date = JsonMemberText(data, "OrderDate");
        const std::string time = JsonMemberText(data, "OrderTime");
        // Texts shorter than their forms leave the earlier values.
        if (date.size() >= 10) PutFixed(r.orderDate, date.substr(2, 2) + date.substr(5, 2) + date.substr(8, 2));
        if (time.size() >= 8) PutFixed(r.orderTime, time.substr(0, 2) + time.substr(3, 2) + time.substr(6, 2));
    }
    return 0;
}

int PosSale(BankallResponse& r) {
    CbankgateApp& app = App();
    HostContext& sale = CurrentSale();
    int result = 0;
    std::string message;
    std::string orderNo;
    const bool ordered = CreateOfflineOrderNo(orderNo);
    app.currentOrderNo = ordered ? orderNo : std::string();
    if (!ordered) {
        WriteDailyLog("create order fail", "ManagePospPackets");
        message = "生成订单失败";
        result = -2;
    }
    app.addonDomain = BuildSaleAddonDomain();
    std::vector<GoodsLine> goods(1);
    BuildGoodsLine(goods[0], app.currentOrderNo, "金融产品", std::atof(Request().amount) / 100.0);
    std::string request, third;
    OutFastOrderInfo info{};
    if (ordered && BuildOrderRequest(goods, sale, "N", request, third, info) != 0) {
        WriteDailyLog("创建json报文失败", "ManagePospPackets");
        message = "创建json报文失败";
        result = -2;
    }
    PutFixed(info.OrderNo, app.currentOrderNo);
    auto payError = PaymentExport("GetPayError");
    auto posSale = reinterpret_cast<SaleFn>(PaymentExport("POSP_Sale"));
    if (!payError || !posSale) {
        WriteDailyLog("获取支付函数失败", "POSSALE");
        message = "获取支付函数失败";
        result = -3;
    }
    if (result == 0) {
        // The order argument is the order summary, its number first.
        const char* orderBlock = reinterpret_cast<const char*>(&info);
        char block[257] = {};
        result = posSale(sale.m_strUserId.c_str(), sale.m_strUrl.c_str(), "00000000", sale.m_strMerchNo.c_str(),
                         sale.m_strTermNo.c_str(), "B2&2", "", "156", orderBlock, third.c_str(), block, 0);
        if (result == 9) {
            // The card may have been charged: undone at once, as the payment form does.
            auto reverse = reinterpret_cast<ReverseFn>(PaymentExport("POSP_reverse"));
            char reversed[257] = {};
            if (reverse)
                (void)reverse(sale.m_strUserId.c_str(), sale.m_strUrl.c_str(), "00000000",
                              sale.m_strMerchNo.c_str(), sale.m_strTermNo.c_str(), "B2&2", "", "156", orderBlock,
                              third.c_str(), reversed);
        }
        if (result == 1) {
            message = "支付成功";
            (void)DownloadSaleOrder(sale, app.currentOrderNo, r);
            result = 0;
        }
    }
    WriteOutcome(r, result);
    if (result != 0 && message.empty()) message = PayErrorText("消费失败");
    PutFixed(r.message, message);
    return result;
}

int PosSignIn(BankallResponse& r) {
    HostContext& sale = CurrentSale();
    int result = 0;
    std::string message;
    auto signin = reinterpret_cast<SigninFn>(PaymentExport("POSP_Signin"));
    if (!signin || !PaymentExport("GetPayError")) {
        WriteDailyLog("获取签到函数失败", "签到");
        message = "获取签到函数失败";
        result = -1;
    } else {
        char block[257] = {};
        result = signin(sale.m_strUserId.c_str(), sale.m_strUrl.c_str(), "00000000", sale.m_strMerchNo.c_str(),
                        sale.m_strTermNo.c_str(), "B2&2", block);
        if (result == 1) {
            message = "签到成功";
            result = 0;
        }
    }
    WriteOutcome(r, result);
    if (result != 0 && message.empty()) message = PayErrorText("未知错误");
    PutFixed(r.message, message);
    return result;
}

int BankallEntry(const char* input, char* output) {
    const std::string in = input ? input : "";
    WriteDailyLog(in, "intput");
    BankallResponse& r = Response();
    ResetBankallResponse(r);
    int result = 0;
    if (in.size() < 48) {
        char text[64];
        std::snprintf(text, sizeof text, "入参数长度太短 %d", static_cast<int>(in.size()));
        PutFixed(r.message, text);
        PutFixed(r.result, "-1");
        WriteDailyLog(text, "request");
        result = -1;
    } else {
        CurrentSale().m_strMerchNo = in.substr(0, 15);
        BankallRequest& req = Request();
        std::memset(&req, 0, sizeof req);
        (void)SetCharToStc(req, in.substr(15, kBodyMax));
        const std::string type = req.transType;
        if (type == "00") {
            WriteDailyLog("消费", "交易类型");
            WriteDailyLog("begin", "PosSale");
            (void)PosSale(r);
            result = 0;
        } else if (type == "05") {
            WriteDailyLog("签到", "交易类型");
            result = PosSignIn(r);
        } else {
            PutFixed(r.message, "未知交易类型");
            PutFixed(r.result, "-2");
            WriteDailyLog("未知交易类型", "交易类型");
            result = -2;
        }
    }
    WriteDailyLog("Begin...", "SetReqChar");
    if (output) {
        (void)SetReqChar(r, output);
        WriteDailyLog(output, "output");
    } else {
        WriteDailyLog("pszResponse空指针", "SetReqChar");
    }
    return result;
}

}  // namespace bankgate

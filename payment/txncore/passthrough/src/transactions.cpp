#include "passthrough/transactions.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "passthrough/engine.h"
#include "passthrough/print_text.h"
#include "sale/order_notify.h"

namespace txncore::posp {

namespace {

enum Need : unsigned {
    kUrl = 1u << 0,
    kInst = 1u << 1,
    kMerch = 1u << 2,
    kTerm = 1u << 3,
    kBiz = 1u << 4,
    kAmount = 1u << 5,
    kCurrency = 1u << 6,
    kOrder = 1u << 7,
    kVoucher = 1u << 8,
    kReference = 1u << 9,
    kDate = 1u << 10,
    kResult = 1u << 11,
};

inline constexpr unsigned kShortArgs = kUrl | kInst | kMerch | kTerm | kBiz | kResult;
inline constexpr unsigned kSaleArgs = kShortArgs | kAmount | kCurrency | kOrder;
inline constexpr unsigned kVoidArgs = kShortArgs | kCurrency | kVoucher | kOrder;
inline constexpr unsigned kReturnArgs = kShortArgs | kCurrency | kReference | kDate | kOrder;

struct KindRow {
    PospKind kind;
    const char* transCode;
    int printMode;
    bool printState9999;
    unsigned required;
    bool shortForm;        // no amount or order number of its own
    const char* start;     // logged
    const char* argsText;  // shown for a missing argument
    const char* orderText;     // shown for a wrong order number, or null
    const char* noTerminal;    // shown, or null
    const char* success;
    const char* end;  // logged, or null
};

// One row per export, in the order of the exports.
constexpr KindRow kKinds[] = {
    {PospKind::Sale, "14", 7, true, kSaleArgs, false, "透传消费开始", "交易请求参数异常", "传入订单错误...",
     "没有找到机具", "消费成功", nullptr},
    {PospKind::SaleIc, "06", 4, false, kSaleArgs, false, "IC卡透传消费开始", "交易请求参数异常", nullptr, nullptr,
     "消费成功", "IC卡透传消费结束"},
    {PospKind::QuickPay, "05", 7, false, kSaleArgs, false, "透传快速支付开始", "交易请求参数异常", nullptr,
     nullptr, "消费成功", "透传快速支付结束"},
    {PospKind::Void, "15", 7, true, kVoidArgs, false, "透传撤销消费开始", "交易请求参数异常", "传入订单错误...",
     "没有找到机具", "消费撤销成功", nullptr},
    {PospKind::VoidIc, "07", 7, true, kVoidArgs, false, "IC卡透传撤销消费开始", "交易请求参数异常",
     "传入订单错误...", "没有找到机具", "消费撤销成功", "IC卡透传撤销消费结束"},
    {PospKind::Reverse, "09", 4, false, kSaleArgs, false, "冲正开始", "交易请求参数异常", "传入订单信息错误...",
     "没有找到机具", "冲正成功", "透传冲正结束"},
    {PospKind::Return, "16", 4, false, kReturnArgs, false, "透传退货开始", "交易请求参数异常", nullptr, nullptr,
     "退货成功", "透传退货结束"},
    {PospKind::Signin, "01", 7, false, kShortArgs, true, "透传签到开始", "请求参数异常", nullptr, nullptr,
     "签到成功", "透传签到结束"},
    {PospKind::Query, "23", 7, false, kShortArgs, true, "透传查询余额开始", "交易请求参数异常", nullptr, nullptr,
     "查余额成功", "透传查询余额结束"},
    {PospKind::QueryIc, "08", 7, false, kShortArgs, true, " 透传IC卡查询余额开始", "交易请求参数异常", nullptr,
     nullptr, "查余额成功", "透传IC卡余额查询结束"},
    {PospKind::Settle, "10", 7, false, kShortArgs, true, "透传结算开始", "交易请求参数异常", nullptr, nullptr,
     "结算成功", "透传结算结束"},
};

const KindRow& RowOf(PospKind k) {
    for (const KindRow& r : kKinds)
        if (r.kind == k) return r;
    return kKinds[0];
}

bool Present(const PospArgs& a, unsigned need) {
    const std::pair<unsigned, const void*> args[] = {
        {kUrl, a.url},          {kInst, a.institutionNo},   {kMerch, a.merchantNo},  {kTerm, a.terminalNo},
        {kBiz, a.businessCode}, {kAmount, a.amount},        {kCurrency, a.currency}, {kOrder, a.orderNo},
        {kVoucher, a.priorVoucher}, {kReference, a.priorReference}, {kDate, a.priorDate}, {kResult, a.result}};
    for (const auto& [bit, p] : args)
        if ((need & bit) && !p) return false;
    return true;
}

std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}

bool OrderLengthOk(const char* orderNo) {
    const std::size_t n = std::strlen(orderNo);
    return n == 16 || n == 20 || n == 14;
}

void FillRecord(PospTxnRecord& rec, const KindRow& row, const PospArgs& a, const char* orderNo) {
    rec.institutionNo = Text(a.institutionNo);
    rec.terminalNo = Text(a.terminalNo);
    rec.merchantNo = Text(a.merchantNo);
    rec.frontEndUrl = Text(a.url);
    rec.user = Text(a.operatorName);
    rec.businessCode = Text(a.businessCode);
    rec.transCode = row.transCode;
    rec.printMode = row.printMode;
    rec.orderNo = orderNo;
    rec.orderText = Text(a.orderText);
    rec.amount = row.shortForm ? std::string(12, '0') : Text(a.amount);
    rec.currency = Text(a.currency);
    rec.voucherNo = Text(a.priorVoucher);
    rec.referenceNo = Text(a.priorReference);
    rec.originalDate = Text(a.priorDate);
    rec.resultBlock = a.result;
    rec.authIdFlag = row.kind == PospKind::Sale ? static_cast<std::uint8_t>(a.flag & 0xFF) : 0;
    rec.frontEndCode.clear();
    std::memcpy(rec.printState, "9999", 4);
    rec.message.clear();
    rec.messageLength = 0;
}

// A failure after the argument checks: port closed, the error state -1 with
// the failing step's text (and the front end's code when it refused).
void Failed(PospHost& host, const PospTxnRecord& rec) {
    host.exitComPort();
    const std::string fe = rec.frontEndCode.size() == 2 && rec.frontEndCode != "00" ? rec.frontEndCode : "";
    host.setPayError(-1, "", fe, rec.failureText);
}

// The card number lives only as long as the call.
struct WipedOnReturn {
    std::string& text;
    ~WipedOnReturn() {
        volatile char* v = text.empty() ? nullptr : &text[0];
        for (std::size_t i = 0; i < text.size(); ++i) v[i] = 0;
        text.clear();
    }
};

// The reversal of a sale the host may have charged; true when it went through.
bool ReverseSale(PospHost& host, const SaleToReverse& f) {
    char block[kResultBlockSize] = {};
    PospArgs a;
    a.operatorName = f[0].c_str();
    a.url = f[1].c_str();
    a.institutionNo = f[2].c_str();
    a.merchantNo = f[3].c_str();
    a.terminalNo = f[4].c_str();
    a.businessCode = f[5].c_str();
    a.amount = f[6].c_str();
    a.currency = f[7].c_str();
    a.orderNo = f[8].c_str();
    a.orderText = "";
    a.result = block;
    if (RunPospExport(host, PospKind::Reverse, a) != 1) return false;
    UnmarkSaleToReverse(host.base(), f[8]);
    return true;
}

// Sales left between their packet's posting and their end by a process that
// died: the host may have charged the card and nobody was told to reverse it.
void ReverseSalesLeftBehind(PospHost& host) {
    sale::SaleHost& base = host.base();
    for (const SaleToReverse& f : SalesToReverse(base)) {
        base.log("上笔消费结果未知,冲正订单号:" + f[8], "警告");
        if (!ReverseSale(host, f))
            base.log("上笔消费冲正失败,下笔交易前再冲正,订单号:" + f[8], "警告");  // kept
    }
}

}  // namespace

int RunPospExport(PospHost& host, PospKind kind, const PospArgs& a) {
    const KindRow& row = RowOf(kind);
    sale::SaleHost& base = host.base();
    if (kind != PospKind::Reverse) ReverseSalesLeftBehind(host);
    base.log(row.start, "信息");
    host.preflight();
    if (!Present(a, row.required)) {
        base.progress(row.argsText);
        return -99;
    }
    const std::string zeros(20, '0');
    const char* orderNo = row.shortForm ? zeros.c_str() : a.orderNo;
    PospTxnRecord rec;
    const WipedOnReturn wipe{rec.cardNo};
    FillRecord(rec, row, a, orderNo);
    if (kind == PospKind::Sale) base.log(orderNo, "订单号");
    if (kind == PospKind::Void) {
        base.log(orderNo, "撤销订单号");
        base.log(rec.voucherNo, "原流水号");
    }
    if (!row.shortForm && !OrderLengthOk(orderNo)) {
        if (row.orderText) base.progress(row.orderText);
        return -1;
    }
    TermIdentityEx id{};
    if (host.connectIcTerminal(id) != 1) {
        host.exitComPort();
        host.setFlowState(-1);
        if (row.noTerminal) base.progress(row.noTerminal);
        return -2;
    }
    rec.terminalNo.assign(id.terminalNo, strnlen(id.terminalNo, sizeof id.terminalNo));
    const int r = RunPospPassThrough(host, rec);

    if (kind == PospKind::Sale) {
        const std::string state(rec.printState, 4);
        if (state != "9999") (void)sale::UploadPospPrintState(base, rec, id);
        // The caller is told the end from here on (9: it reverses itself).
        UnmarkSaleToReverse(base, orderNo);
        // The terminal reports printer faults after the bank's answer: the sale stands.
        if (state != "0002" && state != "0010" && r != kRunOk) {
            Failed(host, rec);
            return r == kRunReverse ? kRunReverse : -4;
        }
        host.exitComPort();
        base.progress(state == "0002" ? "消费成功,打印异常" : state == "0010" ? "消费成功,打印缺纸" : "消费成功");
        return 1;
    }
    if (r == kRunOk) {
        if (kind == PospKind::SaleIc || kind == PospKind::QuickPay) UnmarkSaleToReverse(base, orderNo);
        host.exitComPort();
        base.progress(row.success);
        if (row.end) base.log(row.end, "信息");
        return 1;
    }
    if (kind == PospKind::SaleIc || kind == PospKind::QuickPay) {
        // Their callers know no 9: a sale the host may have charged is
        // reversed here (before the error state is set), or failing that
        // before the next trade.
        if (r == kRunReverse) {
            for (const SaleToReverse& f : SalesToReverse(base))
                if (f[8] == orderNo) (void)ReverseSale(host, f);
        } else {
            UnmarkSaleToReverse(base, orderNo);
        }
    }
    Failed(host, rec);
    switch (kind) {
        case PospKind::VoidIc:
            if (r == kRunReverse) {
                base.progress("消费撤销失败并会有冲正");
                return kRunReverse;
            }
            if (r != -2) base.progress("消费撤销失败");
            return -4;
        case PospKind::Reverse:
            base.progress("冲正结束");
            return r;
        default:
            return -3;
    }
}

int RunPospReprint(PospHost& host, const PospArgs& a) {
    sale::SaleHost& base = host.base();
    base.log("透传重打印开始", "信息");
    host.preflight();
    if (!a.url || !a.institutionNo || !a.merchantNo || !a.terminalNo || !a.businessCode || !a.priorVoucher ||
        !a.orderNo || !a.result) {
        base.progress("请求参数异常");
        return -99;
    }
    PospTxnRecord rec;
    rec.institutionNo = a.institutionNo;
    rec.merchantNo = a.merchantNo;
    rec.terminalNo = a.terminalNo;
    rec.frontEndUrl = a.url;
    rec.user = Text(a.operatorName);
    rec.businessCode = a.businessCode;
    rec.voucherNo = a.priorVoucher;
    rec.orderNo = a.orderNo;
    rec.resultBlock = a.result;
    rec.transCode = "22";
    rec.cupMerchantNo = std::string(15, '0');
    rec.cupTerminalNo = std::string(8, '0');
    rec.printMode = 7;
    base.log(a.orderNo, "信息");

    PospArgs reverse;
    reverse.operatorName = a.operatorName;
    reverse.url = a.url;
    reverse.institutionNo = a.institutionNo;
    reverse.merchantNo = a.merchantNo;
    reverse.terminalNo = a.terminalNo;
    reverse.businessCode = a.businessCode;
    reverse.amount = "000000000000";
    reverse.currency = "156";
    reverse.orderNo = a.orderNo;
    reverse.orderText = "";
    reverse.result = a.result;
    if (RunPospExport(host, PospKind::Reverse, reverse) == -7) {
        base.log("前置冲正通信异常,终止重打印", "信息");
        return -9;
    }

    TermIdentityEx id{};
    if (host.connectIcTerminal(id) != 1) {
        host.exitComPort();
        base.progress("没有找到机具");
        host.setPayError(-1, "", "", "没有找到IC机具");
        return -2;
    }
    rec.terminalNo.assign(id.terminalNo, strnlen(id.terminalNo, sizeof id.terminalNo));

    PassThroughRequest req;
    req.operatorNo = rec.user;
    req.transCode = rec.transCode;
    req.businessCode = rec.businessCode;
    req.orderNo = rec.orderNo;
    req.amount = rec.amount;
    req.voucherNo = rec.voucherNo;
    req.authCode = rec.authCode;
    req.referenceNo = rec.referenceNo;
    req.date = rec.originalDate;
    req.passControl = 1;
    req.encType = 0;
    req.printMode = 7;
    PassThroughReply rep;

    if (RelayPospToFrontEnd(host, rec) != 0) {
        base.progress("重打印请求失败");
        host.exitComPort();
        return -3;
    }
    if (std::atoi(rec.frontEndCode.c_str()) != 0) {
        base.progress(rec.frontEndCode + " " + rec.resultMessage);
        host.exitComPort();
        return -5;
    }
    const std::string features = base.readParam("ApFte_2_8").substr(0, 32);
    const bool newFormat = features.size() >= 2 && features[1] == '1';
    if (newFormat) base.log("支持新的打印小票格式", "信息");
    req.voucherBody = FormatPospPrintText(rec.voucherBody, newFormat);
    req.voucherSign = FormatPospPrintText(rec.voucherSign, newFormat);
    req.voucherTitle = FormatPospPrintText(rec.voucherTitle, newFormat);
    req.voucherFooter = FormatPospPrintText(rec.voucherFooter, newFormat);
    rec.message.clear();

    base.progress("正在重打印");
    const int printed = host.print(req, rep);
    const char* state = rep.result == "00"   ? "0100"
                        : rep.result == "01" ? "0110"
                        : rep.result == "02" ? "0102"
                        : rep.result == "03" ? "0103"
                                             : "0101";
    std::memcpy(rec.printState, state, 4);
    (void)sale::UploadPospPrintState(base, rec, id);
    if (printed == 1) {
        base.progress("重打印成功");
        host.setFlowState(0);
        host.exitComPort();
        return 1;
    }
    base.progress("重打印失败");
    host.setPayError(-1, "", "", "重打印失败");
    host.exitComPort();
    base.log("透传重打印结束", "信息");
    return -4;
}

}  // namespace txncore::posp

#include "sale/reprint.h"

#include <cstring>
#include <memory>

#include "codec/conversions.h"
#include "sale/card_packet.h"
#include "sale/dialup.h"
#include "sale/order_notify.h"
#include "sale/voucher.h"

namespace txncore::sale {

namespace {

std::u16string Wide(const std::string& gbk) {
    if (gbk.empty()) return {};
    std::u16string w(gbk.size() + 1, u'\0');
    codec::GbkToWide(gbk.c_str(), w.data(), static_cast<int>(w.size()));
    w.resize(std::char_traits<char16_t>::length(w.c_str()));
    return w;
}

std::string Text(const Json::Value& v, const char* name) {
    return MemberOrEmpty(v, name);
}

}  // namespace

int RequestReprint(ReprintForm form, SaleHost& host, TxnOrderRecord& order, const TermIdentityEx&,
                   SaleContext& ctx) {
    const bool data = form == ReprintForm::Data;
    if (data) host.log("重打印开始", "信息");
    const std::string serial = host.nextSerialNo();
    Json::Value req(Json::objectValue);
    req["AppHead"] = AppHead(host, "1002", serial);
    req["CYInstNo"] = order.institutionNo;
    req["CYMerchNo"] = ReadFixed(ctx.merchantNo).substr(0, data ? 30 : 15);
    req["CYOrderNo"] = data ? ReadFixed(ctx.orderNo) : WideToGbkText(order.orderNo);
    req["Type"] = "0";
    req["OutOrderNo"] = ReadFixed(ctx.outOrderNo);
    host.progress("重打印指令发送");
    host.log("重打印请求发送开始", "信息");
    std::string reply;
    const int posted = host.post(data ? 30 : 300, order.frontEndUrl, WriteJson(req), reply);
    host.log("重打印请求发送结束", "信息");
    host.progress("重打印指令返回");
    if (posted != kPostOk) return ctx.ErrorText = data ? "前置通讯错误" : "T14 网络错误", -2;
    const auto v = ParseJson(reply);
    if (!v) return ctx.ErrorText = "重打印，返回打包格式错误", -3;
    if (const auto t = RetCodeRefusal(*v, "重打异常：")) return ctx.ErrorText = *t, -4;
    const Json::Value& cup = (*v)["CUPData"];
    if (!cup.isObject()) return ctx.ErrorText = "重打印,未发现银联数据域", -5;
    if (!data && Text(cup, "CUPRetCode") != "00") return ctx.ErrorText = "重打印,此订单交易失败", -5;
    host.parseSysParams(Wide(Text(*v, "PrintData")), order);
    if (order.transType != 2 && order.transType != 12)
        return ctx.ErrorText = "T41 重打印，订单类型非重打印类型", -5;
    if (order.transType == 12) {
        if (!data) return ctx.ErrorText = "重打印,其他错误", -1;
        host.progress("拨号重打印");
        return 2;
    }
    ctx.replyKind = 2;
    const Json::Value& td = (*v)["TransData"];
    // Each value must fit its field with its terminator.
    struct Row {
        std::string value;
        char* field;
        std::size_t width;
        std::size_t min, max;
        const char* error;
    };
    const Row rows[] = {
        {Text(cup, "CUPAmount"), ctx.cupAmount, sizeof ctx.cupAmount, 12, 12, "重打印，金额长度错误"},
        {Text(*v, "CYOrderNo"), ctx.orderNo, sizeof ctx.orderNo, 0, 20, "重打印，订单号长度错误"},
        {Text(td, "OrderDate"), ctx.orderDate, sizeof ctx.orderDate, 0, 31, "重打印，订单号日期错误"},
        {Text(td, "OrderTime"), ctx.orderTime, sizeof ctx.orderTime, 0, 31, "重打印，订单号日期错误"},
        {Text(cup, "CUPVoidOrderNo"), ctx.voidOrderNo, sizeof ctx.voidOrderNo, 0, 20,
         "重打印，撤消订单号长度错误"},
        {Text(td, "CYMerchNo"), ctx.merchantNo, sizeof ctx.merchantNo, 15, 15, "重打印，商户号长度错误"},
        {Text(cup, "CUPCardNo"), ctx.cupCardNo, sizeof ctx.cupCardNo, 0, 20, "重打印，交易卡号长度错误 "},
        {Text(cup, "CUPUserName"), ctx.cupUserName, sizeof ctx.cupUserName, 0, 24,
         "重打印，持卡人姓名长度错误"},
        {Text(cup, "CUPAuth"), ctx.cupAuth, sizeof ctx.cupAuth, 0, 9, "重打印,授权码数据长度错误"},
        {Text(cup, "CUPIssueInst"), ctx.cupIssueInst, sizeof ctx.cupIssueInst, 0, 34,
         "重打印,发卡行数据长度错误"},
        {Text(cup, "CUPRecvInst"), ctx.cupRecvInst, sizeof ctx.cupRecvInst, 0, 34,
         "重打印,收单行数据长度错误"},
        {Text(cup, "CUPCardExpDate"), ctx.cupCardExpDate, sizeof ctx.cupCardExpDate, 0, 9,
         "重打印,收单行数据长度错误"},
        {Text(cup, "CUPTermSerial"), ctx.cupTermSerial, sizeof ctx.cupTermSerial, 0, 9,
         "重打印,收单行数据长度错误"},
        {Text(cup, "CUPVoidTermSerial"), ctx.cupVoidTermSerial, sizeof ctx.cupVoidTermSerial, 0, 9,
         "重打印,收单行数据长度错误"},
        {Text(cup, "CUPTime"), ctx.cupTime, sizeof ctx.cupTime, 0, 19, "重打印,交易时间数据长度错误"},
        {Text(cup, "CUPRefNo"), ctx.cupRefNo, sizeof ctx.cupRefNo, 0, 19, "重打印,银联检索号数据长度错误"},
        {Text(cup, "CUPMerchNo"), ctx.cupMerchNo, sizeof ctx.cupMerchNo, 0, 19,
         "重打印,银联商户号数据长度错误"},
        {Text(cup, "CUPTermNo"), ctx.cupTermNo, sizeof ctx.cupTermNo, 0, 9, "重打印,收单行数据长度错误"},
        {data ? std::string("000000") : Text(cup, "CUPBatchNo"), ctx.cupBatchNo, sizeof ctx.cupBatchNo, 0, 9,
         "重打印,批次号数据长度错误"},
    };
    for (const Row& r : rows) {
        if (r.value.size() < r.min || r.value.size() > r.max) return ctx.ErrorText = r.error, -5;
        std::memset(r.field, 0, r.width);
        std::memcpy(r.field, r.value.data(), std::min(r.value.size(), r.width - 1));
    }
    if (data) host.log("重打印结束", "信息");
    return 1;
}

int RunReprint(SaleHost& host, const char* userName, const char* callerText, const char* institutionNo,
               const char* frontEndUrl, const char* orderNo, const char* merchantNo, char* bankCode3,
               int* bankCodeLength) {
    host.log("重打印开始", "信息");
    host.preflight();
    auto order = std::make_unique<TxnOrderRecord>();
    auto ctx = std::make_unique<SaleContext>();
    TermIdentityEx id{};
    order->userName = userName ? userName : "";
    order->callerText = Wide(callerText ? callerText : "");
    order->institutionNo = institutionNo ? institutionNo : "";
    order->frontEndUrl = frontEndUrl ? frontEndUrl : "";
    CopyFixed(ctx->orderNo, std::string(orderNo ? orderNo : "").substr(0, 20));
    CopyFixed(ctx->merchantNo, std::string(merchantNo ? merchantNo : "").substr(0, 15));
    host.resetPayError(*ctx);
    auto writeCode = [&] {
        if (bankCode3) std::memcpy(bankCode3, ctx->StepCode, 3);
        if (bankCodeLength) *bankCodeLength = 3;
    };
    const int r = RequestReprint(ReprintForm::Data, host, *order, id, *ctx);
    if (r == 1) {
        host.log("brisko重打印", "信息");
        if (host.connectTerminal(*order, id, *ctx) != 1) {
            host.exitComPort();
            writeCode();
            host.setFlowState(-1);
            CopyFixed(ctx->StepCode, "9999");
            host.publishError(*order, *ctx);
            return -2;
        }
        PrintVoucherOnTerminal(host, *order, id, *ctx);
        UploadPrintState(host, *order, id, *ctx);
        host.exitComPort();
        host.log("重打印结束", "信息");
        host.progress("重打印流程结束");
        return 1;
    }
    if (r == 2) {
        // An order of the dial-up terminal: it prints its own voucher again.
        host.log("拨号重打印", "信息");
        auto result = std::make_unique<TermTxnResult>();
        DialupIdentity dpos{};
        host.resetTermTxnResult(*result);
        const PadApi& pad = host.pad();
        auto closeDpos = [&] {
            if (pad.exitcomport_dpos) pad.exitcomport_dpos();
        };
        if (ConnectDialupTerminal(host, dpos, *result) != 1) {
            closeDpos();
            host.setFlowState(-1);
            host.publishReplyError(*order, *result);
            return -1;
        }
        const int run = RunDialupTransaction(host, *order, dpos, *result);
        closeDpos();
        if (run == 1 || run == -14) {
            host.log("重打印结束", "信息");
            host.progress("重打印流程结束");
            return 1;
        }
        host.setFlowState(-1);
        host.publishReplyError(*order, *result);
        return -3;
    }
    writeCode();
    host.exitComPort();
    host.setFlowState(-1);
    host.publishError(*order, *ctx);
    return -1;
}

int RunReprintOther(SaleHost& host, const char* institutionNo, const char* merchantNo, const char* orderBlock,
                    const char* outOrderNo, char* resultBlock) {
    host.log("重打印开始", "信息");
    host.preflight();
    // Records of this call only: nothing is left behind in shared slots.
    auto order = std::make_unique<TxnOrderRecord>();
    auto ctx = std::make_unique<SaleContext>();
    TermIdentityEx id{};
    host.resetPayError(*ctx);
    order->frontEndUrl = host.frontEndUrl();
    order->institutionNo = institutionNo ? institutionNo : "";
    const std::string merch = merchantNo ? merchantNo : "";
    order->merchantNo = Wide(merch);
    CopyFixed(ctx->merchantNo, merch.substr(0, 15));
    CopyFixed(ctx->outOrderNo, std::string(outOrderNo ? outOrderNo : "").substr(0, 16));
    if (orderBlock) order->orderNo = Wide(std::string(orderBlock + 4, strnlen(orderBlock + 4, 16)));
    auto fail = [&](int code) {
        host.exitComPort();
        host.setFlowState(-1);
        host.publishError(*order, *ctx);
        return code;
    };
    if (RequestReprint(ReprintForm::Other, host, *order, id, *ctx) != 1) return fail(-1);
    if (host.connectTerminal(*order, id, *ctx) != 1) {
        CopyFixed(ctx->StepCode, "9999");
        return fail(-2);
    }
    PrintVoucherOnTerminal(host, *order, id, *ctx);
    if (resultBlock) host.payBackInfo(*ctx, resultBlock);
    host.exitComPort();
    host.log("重打印结束", "信息");
    return 0;
}

}  // namespace txncore::sale

// The one-call balance query and password change: terminal, sign-in, card,
// PINs and the request, on records of the call's own.

#include <cstdlib>
#include <memory>

#include "prepaid/flows.h"
#include "prepaid/support.h"
#include "sale/card_packet.h"
#include "sale/iso_sign_in.h"

namespace txncore::prepaid {

namespace {

void LogPort(PrepaidHost& host) {
    sale::SaleHost& base = host.base();
    int found = 0;
    const int port = base.pad().findport ? base.pad().findport(0, &found) : 0;
    if (base.pad().endcomport) base.pad().endcomport();
    base.log("机具串口:" + std::to_string(port), "信息");
}

void StoreCaller(PrepaidHost& host, TxnOrderRecord& order, PrepaidContext& ctx, const char* userName,
                 const char* reference, const char* institutionNo, const char* url) {
    order.userName = userName ? userName : "";
    order.callerText = sale::GbkToWideText(reference);
    order.institutionNo = institutionNo ? institutionNo : "";
    order.frontEndUrl = url ? url : "";
    host.base().resetPayError(ctx.sale);
}

}  // namespace

int StoredvalueQuery(PrepaidHost& host, const char* userName, const char* reference, const char* institutionNo,
                     const char* url, const char* sysParams) {
    sale::SaleHost& base = host.base();
    base.log("商户储值卡交易", "信息");
    base.preflight();
    const auto objects = std::make_unique<PrepaidObjects>();
    TxnOrderRecord& order = objects->order;
    TermIdentityEx& id = objects->id;
    PrepaidContext& ctx = objects->ctx;
    StoreCaller(host, order, ctx, userName, reference, institutionNo, url);
    base.parseSysParams(sale::GbkToWideText(sysParams), order);
    LogPort(host);
    if (FindPrepaidTerminal(host, order, id, ctx) != 1) return ReportFailure(host, order, ctx, "9999"), -1;

    const int today = TodayNumber(base);
    const std::string stamp = base.readParam("SignInDate");
    // Kept as designed: the front end may rely on "0" meaning "no sign-in".
    if (stamp == "0") return kBalanceAnswered;
    if (!base.readParam("tpktak_8").empty()) {
        base.log("存储tpktak指令开始", "信息");
        std::uint8_t keys[48] = {};
        sale::ReadTerParamHex(base, "tpktak_8", keys, 48);
        const auto save = base.pad().sendsavetpktak;
        const bool stored = save && save(keys) == 1;
        explicit_bzero(keys, sizeof keys);
        if (!stored) {
            base.log("存储tpktak失败", "警告");
            base.writeParam("tpktak_8", "");
            base.progress("存储tpktak错误");
            ctx.sale.ErrorText = "存储tpktak错误";
            return ReportFailure(host, order, ctx, "9999"), -1;
        }
        base.log("存储tpktak指令结束", "信息");
        base.log("存储tpktak指令成功", "信息");
    } else if (sale::IsoSignInWithRetries(base, order, id, ctx.sale) != 1) {
        return ReportFailure(host, order, ctx, nullptr), -2;
    }
    base.writeParam("SignInDate", std::to_string(today));
    if (std::atoi(stamp.c_str()) != today) base.writeParam("SignInSymbol", "1");

    if (SwipePrepaidCardForBalance(host, order, id, ctx) != 1) return ReportFailure(host, order, ctx, nullptr), -3;
    if (GetPrepaidPinWithRetries(host, order, ctx, ctx.sale.pinBlock) != 1)
        return ReportFailure(host, order, ctx, nullptr), -4;
    if (SendPrepaidBalanceRequest(host, order, id, ctx) != 1) return ReportFailure(host, order, ctx, nullptr), -5;
    // The balance reaches the caller in its message window.
    if (!ctx.balance.balance.empty()) host.prompt("余额:" + ctx.balance.balance);
    base.setFlowState(0);
    return kBalanceAnswered;
}

int StoredvalueChangePassword(PrepaidHost& host, const char* userName, const char* reference,
                              const char* institutionNo, const char* merchantNo, const char* url) {
    sale::SaleHost& base = host.base();
    base.log("商户储值卡改密开始", "信息");
    base.preflight();
    const auto objects = std::make_unique<PrepaidObjects>();
    TxnOrderRecord& order = objects->order;
    TermIdentityEx& id = objects->id;
    PrepaidContext& ctx = objects->ctx;
    StoreCaller(host, order, ctx, userName, reference, institutionNo, url);
    order.merchantNo = sale::GbkToWideText(merchantNo);
    order.posMode = kPosMode0021;
    LogPort(host);
    if (FindPrepaidTerminal(host, order, id, ctx) != 1) return ReportFailure(host, order, ctx, "9999"), -1;
    if (sale::IsoSignInWithRetries(base, order, id, ctx.sale) != 1)
        return ReportFailure(host, order, ctx, nullptr), -2;
    if (ReadCardAndPinsForPasswordChange(host, order, id, ctx) != 1)
        return ReportFailure(host, order, ctx, "XXXX"), -2;
    if (SendPrepaidPasswordRequest(host, order, id, ctx) != 1) return ReportFailure(host, order, ctx, "AAAA"), -3;
    base.log("商户储值卡改密完成", "信息");
    base.setFlowState(0);
    return 1;
}

}  // namespace txncore::prepaid

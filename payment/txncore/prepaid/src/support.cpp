#include "prepaid/support.h"

#include "sale/card_packet.h"
#include "sale/response_texts.h"
#include "sale/sign_in.h"

namespace txncore::prepaid {

int TerminalMac(PrepaidHost& host, bool encrypted, const std::string& text, std::uint8_t* mac) {
    if (text.empty()) return -2;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const int n = static_cast<int>(text.size());
    if (encrypted) {
        const auto f = host.pad().sendgetmac_Enc;
        return f ? f(data, n, mac) : -100;
    }
    const auto f = host.base().pad().sendgetmac;
    return f ? f(data, n, mac) : -100;
}

void KeepReplyFields(sale::SaleHost& host, const codec::CIso8583Fields& reply, bool withBalance,
                     PrepaidContext& ctx) {
    if (const auto ref = reply.GetFieldText(37)) {
        ctx.referenceNo = ref->substr(0, 12);
        CopyFixed(ctx.sale.cupRefNo, ctx.referenceNo);
    }
    if (const auto t = reply.GetFieldText(12)) ctx.txnTime = t->substr(0, 6);
    if (const auto d = reply.GetFieldText(13)) {
        const int year = host.localNow().year % 100;
        const char yy[3] = {static_cast<char>('0' + year / 10), static_cast<char>('0' + year % 10), 0};
        ctx.txnDate = yy + d->substr(0, 4);
    }
    if (const auto tr = reply.GetFieldText(11)) {
        ctx.trace = tr->substr(0, 6);
        CopyFixed(ctx.sale.cupTermSerial, ctx.trace);
    }
    CopyFixed(ctx.sale.cupTime, ctx.txnDate + ctx.txnTime);
    if (!withBalance) return;
    const codec::IsoFieldValue* f54 = reply.Field(54);
    if (!f54 || !f54->data) return;
    ctx.balance = DecodeField54(f54->data, static_cast<std::size_t>(f54->held < f54->size ? f54->held : f54->size));
    CopyFixed(ctx.sale.balanceText, ctx.balance.balance);
}

void SignInAnswerTextFor(PrepaidHost& host, int kind, const std::string& code, std::string& text) {
    sale::SaleHost& base = host.base();
    std::string phone = base.readParam("ServiceTel");
    if (phone.empty()) phone = "400-000-0000";
    sale::SignInAnswerText(kind, code.c_str(), text, phone);
    if (code == "A0") base.writeParam("tpktak_8", "");
}

void ReportFailure(PrepaidHost& host, const TxnOrderRecord& order, PrepaidContext& ctx, const char* stepCode,
                   int state) {
    sale::SaleHost& base = host.base();
    base.exitComPort();
    if (stepCode) CopyFixed(ctx.sale.StepCode, stepCode);
    base.setFlowState(state);
    base.publishError(order, ctx.sale);
}

int TodayNumber(sale::SaleHost& host) {
    return sale::SignInDayNumber(host.utcNow());
}

}  // namespace txncore::prepaid

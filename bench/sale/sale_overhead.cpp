// The sale flow with every peer answering at once in this process: the
// terminal link's commands return their test data, the front end's default
// replies are built directly, no sleep is taken. What remains is our own work:
// packets, hexadecimal, JSON, the envelope and the reply checks.

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

#include "sale/card_packet.h"
#include "sale/order_notify.h"
#include "sale/sale_flow.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

namespace {

using namespace txncore;
using namespace txncore::sale;

int Ok1(int) {
    return 1;
}
int Track(int, int, int, const unsigned char*, const char*, char*, char* t2, char*, char*) {
    std::strcpy(t2, "376222021234567890123=25121010000012300");
    return 1;
}
int Pin(int, int, unsigned char* b) {
    std::memset(b, 0x5A, 8);
    return 1;
}
int Mac(const unsigned char*, int, unsigned char* m) {
    std::memset(m, 0x11, 8);
    return 1;
}
int Save(const unsigned char*) {
    return 1;
}
int Print(const char*, int) {
    return 1;
}
int Tip(int, const char*, const char*, const char*, const char*) {
    return 1;
}

class InProcessHost final : public SaleHost {
public:
    InProcessHost() {
        api_.sendbeep = Ok1;
        api_.sendgettrack = Track;
        api_.sendgetpin = Pin;
        api_.sendgetmac = Mac;
        api_.sendsavetpktak = Save;
        api_.sendprint = Print;
        api_.sendtip = Tip;
    }
    const PadApi& pad() override { return api_; }
    int post(int, const std::string&, const std::string& body, std::string& reply) override {
        ++posts;
        sim::RecordedRequest r;
        r.body = body;
        r.enveloped = sim::cipher::looksEnveloped(body);
        if (r.enveloped) r.opened = sim::cipher::openEnvelope(body, sim::kEnvelopeTestKey).text;
        const auto m = sim::parseJson(r.message());
        if (!m) return -5;
        r.transType = (*m)["AppHead"]["TransType"].asString();
        const sim::DefaultReply* d = sim::findDefaultReply(r.transType);
        if (!d) return -5;
        const std::string json = sim::writeJson(d->build(r, *m, {}));
        reply = r.enveloped ? sim::cipher::sealEnvelope(json, sim::kEnvelopeTestKey).value_or("") : json;
        return 1;
    }
    std::string sealEnvelope(const std::string& json) override {
        return sim::cipher::sealEnvelope(json, sim::kEnvelopeTestKey).value_or("");
    }
    int openEnvelope(const std::string& text, std::string& json) override {
        auto o = sim::cipher::openEnvelope(text, sim::kEnvelopeTestKey);
        json = o.text;
        return o.ok ? 1 : -3;
    }
    std::string nextSerialNo() override { return Digits(static_cast<std::uint64_t>(++serial_ % 1000000), 6); }
    std::string hardVersion() override { return "HW"; }
    std::string softVersion() override { return "SW"; }
    void log(const std::string&, const char*) override {}
    void progress(const std::string&) override {}
    void showCardNumber(const std::string&) override {}
    std::string readParam(const char* name) override { return params_[name]; }
    void writeParam(const char* name, const std::string& v) override { params_[name] = v; }
    void addIcResult(const std::string&, const std::string&, const std::string&) override {}
    std::string findCardType(const std::string&) override { return {}; }
    void sleepMs(std::uint32_t) override {}
    std::uint32_t tickCount() override { return 1000; }
    platform::CalendarTime localNow() override { return {2026, 12, 1, 21, 10, 0, 0, 0}; }
    platform::CalendarTime utcNow() override { return {2026, 12, 1, 21, 2, 0, 0, 0}; }
    void setFlowState(int) override {}
    void resetPayError(SaleContext&) override {}
    void publishError(const TxnOrderRecord&, const SaleContext&) override {}
    void preflight() override {}
    void parseSysParams(const std::u16string&, TxnOrderRecord& o) override {
        o.merchantNo = u"898440153990001";
        o.orderNo = u"BENCH0001";
        o.amount = 12345;
        o.printTemplate = "卡号:%cardno%\\n金额:%amount%\\n时间:%tradetime%";
    }
    int connectTerminal(TxnOrderRecord&, TermIdentityEx& id, SaleContext&) override {
        std::memcpy(id.terminalNo, "12345678", 8);
        std::memcpy(id.terminalType, "0003", 4);
        std::memcpy(id.softwareVersion, "0102", 4);
        return 1;
    }
    void exitComPort() override {}
    void resetTermTxnResult(TermTxnResult&) override {}
    void publishReplyError(const TxnOrderRecord&, const TermTxnResult&) override {}
    int posts = 0;

private:
    PadApi api_;
    std::map<std::string, std::string> params_;
    int serial_ = 0;
};

void BM_SaleOwnWork(benchmark::State& state) {
    InProcessHost host;
    char code[4], card[21];
    int len = 0;
    SaleArgs a;
    a.userName = "cashier";
    a.institutionNo = "0001";
    a.frontEndUrl = "inproc";
    a.sysParams = "x";
    a.bankCode3 = code;
    a.bankCodeLength = &len;
    a.cardNo20 = card;
    for (auto _ : state) {
        const int r = RunBankCardSale(host, a);
        if (r != 1) state.SkipWithError("sale failed");
    }
    JoinOrderNotifyThreads();
    state.counters["posts/sale"] = benchmark::Counter(host.posts, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaleOwnWork)->Unit(benchmark::kMicrosecond);

}  // namespace

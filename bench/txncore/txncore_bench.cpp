// Sealing and opening the "1111" envelope, and one enveloped exchange with the
// front-end simulator on the loopback (posting lock, libcurl, JSON both ways).
#include <benchmark/benchmark.h>

#include <string>

#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"
#include "txncore/frontend.h"

namespace {

std::string Text(std::size_t n) {
    std::string t = "{\"AppHead\":{\"TransType\":\"3001\"},\"TransDataReq\":\"";
    while (t.size() + 3 < n) t += "0A";
    return t + "\"}\n";
}

void BM_SealEnvelope(benchmark::State& state) {
    const std::string text = Text(std::size_t(state.range(0)));
    std::string out;
    for (auto _ : state) benchmark::DoNotOptimize(txncore::EncryptEnvelope(text, out));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_SealEnvelope)->Arg(256)->Arg(4096);

void BM_OpenEnvelope(benchmark::State& state) {
    std::string sealed, out;
    (void)txncore::EncryptEnvelope(Text(std::size_t(state.range(0))), sealed);
    for (auto _ : state) benchmark::DoNotOptimize(txncore::DecryptEnvelope(sealed, out));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(sealed.size()));
}
BENCHMARK(BM_OpenEnvelope)->Arg(256)->Arg(4096);

void BM_EnvelopedExchange(benchmark::State& state) {
    sim::FrontEndServer fe;
    fe.script("3001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, "00", "ok");
              }});
    Json::Value req(Json::objectValue);
    req["CYInstNo"] = "10000001";
    req["CYMerchNo"] = sim::DemoAccount::kMerchNo;
    for (auto _ : state) {
        req["AppHead"] = txncore::RequestHead("3001");
        const auto x = txncore::ExchangeWithFrontEnd(fe.url(), req, 10, {true, true});
        if (!x.ok()) state.SkipWithError(x.error.c_str());
    }
}
BENCHMARK(BM_EnvelopedExchange)->Unit(benchmark::kMillisecond);

}  // namespace

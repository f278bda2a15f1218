// The payout query page's request: one 7004 page of 12 orders read into the
// list's rows (names of province and city from the store) against the raw
// exchange of the same request, both against the front-end simulator.
#include <benchmark/benchmark.h>

#include "base/helpers.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "base/server_request.h"
#include "delivered_db.h"
#include "remitdesk/local_data.h"
#include "remitdesk/payout_query.h"
#include "sim/frontend_server.h"
#include "sim/payout_orders.h"
#include "testkit/temp_dir.h"

namespace {

struct Setup {
    sim::FrontEndServer fe;
    sim::PayoutLedger ledger;
    testkit::TempDir dir{"remit-query-bench"};
    HostContext ctx;
    explicit Setup(long orders) : ledger(fe, {orders}) {
        clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUrl = fe.url();
        ctx.m_strMerchNo = "898440153990001";
        g_pubdata = &ctx;
    }
    ~Setup() { g_pubdata = nullptr; }
};

remit::QueryFilter Unpaid() {
    remit::QueryFilter f;
    f.field = "Status";
    f.value = "0";
    return f;
}

void BM_QueryPageRawExchange(benchmark::State& state) {
    Setup s(state.range(0));
    for (auto _ : state) {
        CServerRequest request;
        request.FillHeadFromConfig("7004", GetTimeHHMMSS(), 3);
        request.AddRequestField(2, "CurPage", "2");
        request.AddRequestField(2, "PageSize", "12");
        for (const auto& [k, v] : remit::QueryFields(Unpaid())) request.AddRequestField(3, k, v);
        char message[kRequestMessageSize] = {};
        if (request.SendAndUnpack(message) != 0) state.SkipWithError("7004 refused");
        s.fe.clearRequests();
    }
}
BENCHMARK(BM_QueryPageRawExchange)->Arg(120)->Arg(600)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_QueryPage(benchmark::State& state) {
    Setup s(state.range(0));
    const std::string db = remit::ClientDbPath(s.ctx.m_strAppDir);
    for (auto _ : state) {
        const remit::PayoutPage page = remit::QueryPayouts(Unpaid(), 2, db);
        if (page.rows.size() != 12) state.SkipWithError("short page");
        s.fe.clearRequests();
    }
}
BENCHMARK(BM_QueryPage)->Arg(120)->Arg(600)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "bench/pair.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "maindlg.h"
#include "payee_dlg.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "base/server_request.h"
#include "remitdesk/bank_sync.h"
#include "remitdesk/book_preload.h"
#include "remitdesk/books.h"
#include "remitdesk/card_job.h"
#include "remitdesk/card_rules.h"
#include "remitdesk/local_data.h"
#include "remitdesk/paging.h"
#include "remitdesk/params.h"
#include "remitdesk/settings.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"
#include "sim/frontend_server.h"
#include "sim/payee_book.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

namespace {

// Both books of 5,000 records (167 pages each), parsed, staged and committed.
void BM_PreloadTwoBooksOf5000(benchmark::State& state) {
    sim::FrontEndServer fe;
    sim::servePayeeBook(fe, {5000, 5000, false});
    testkit::TempDir dir{"remit-bench"};
    clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strUrl = fe.url();
    ctx.m_strMerchNo = "898440153990001";
    g_pubdata = &ctx;
    int round = 0;
    for (auto _ : state) {
        std::vector<clientdb::PayeeRecord> records;
        if (remit::PreloadBooks(dir.str() + "/client.db", records) != 10000)
            state.SkipWithError("preload short");
        fe.clearRequests();
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        // Peak memory after each round: flat when nothing grows from one preload to the next.
        state.counters["peak_rss_mb_" + std::to_string(++round)] = double(use.ru_maxrss) / 1024;
    }
    g_pubdata = nullptr;
}
BENCHMARK(BM_PreloadTwoBooksOf5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A front end, a program folder with the delivered store, and the host record.
struct SimHost {
    sim::FrontEndServer fe;
    testkit::TempDir dir{"remit-bench"};
    HostContext ctx;
    SimHost() {
        clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUrl = fe.url();
        g_pubdata = &ctx;
    }
    ~SimHost() { g_pubdata = nullptr; }
    std::string db() const { return dir.str() + "/client.db"; }
};

// A download of 5,000 branches of one city, without the waits: the reply
// read, every row replaced in one transaction.
void BM_BranchSyncOf5000(benchmark::State& state) {
    SimHost host;
    sim::serveBankCatalogue(host.fe, {0, 5000, false});
    for (auto _ : state) {
        const remit::SyncResult r = remit::SyncBranches("11", "1100", "102", host.db());
        if (r.items.size() != 5000) state.SkipWithError("short download");
        host.fe.clearRequests();
    }
}
BENCHMARK(BM_BranchSyncOf5000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A book page against the raw 7002 exchange it is made of.
void BookPage(benchmark::State& state, bool raw) {
    SimHost host;
    sim::servePayeeBook(host.fe, {5000, 0, false});
    for (auto _ : state) {
        if (raw) {
            CServerRequest request;
            request.FillHeadFromConfig("7002", "101010", 3);
            request.AddRequestField(2, "MsgType", "0");
            request.AddRequestField(2, "CurPage", "7");
            request.AddRequestField(2, "PageSize", "15");
            request.AddRequestField(3, "Name", "");
            char message[kRequestMessageSize] = {};
            if (request.SendAndUnpack(message) != 0) state.SkipWithError("refused");
        } else {
            const remit::BookPage page = remit::QueryBookPage(0, 7, "", host.db());
            if (page.rows.size() != 15) state.SkipWithError("short page");
        }
        host.fe.clearRequests();
    }
}
void BM_BookPageRaw7002(benchmark::State& state) {
    BookPage(state, true);
}
void BM_BookPage(benchmark::State& state) {
    BookPage(state, false);
}
BENCHMARK(BM_BookPageRaw7002)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookPage)->Unit(benchmark::kMillisecond);

// One search of the lookup: the branches of a city and head bank read with
// their city names, narrowed by a keyword, in a store of 150,000 branches.

void BM_BankLookupOver150000(benchmark::State& state) {
    testkit::TempDir dir{"remit-bench"};
    const std::string path = dir.str() + "/client.db";
    clientdb::fixture::MakeDeliveredDb(path);
    CClientDb db;
    db.Open(path);
    {
        StoreBatch batch(db);
        db.ClearTable(3);
        for (int c = 0; c < 300; ++c)
            db.InsertCity({"11", "C" + std::to_string(c), "城市" + std::to_string(c)});
        for (int i = 0; i < 150000; ++i)
            db.InsertBankInfo({"11", "C" + std::to_string(i % 300), "10" + std::to_string(i % 5),
                               std::to_string(301100000000L + i), "测试银行第" + std::to_string(i) + "支行"});
        batch.Commit();
    }
    BankBranchRecord filter{"11", "C7", "102", "", ""};
    for (auto _ : state) {
        std::vector<BankBranchRecord> rows;
        db.GetBankBranchesWithCity(rows, filter);
        auto hit = remit::FilterBranches(rows, "第1");
        benchmark::DoNotOptimize(hit);
        if (rows.empty()) state.SkipWithError("no branches");
    }
}
BENCHMARK(BM_BankLookupOver150000)->Unit(benchmark::kMillisecond);

// A program folder with the stub core, the store and pauses of 0.
struct Folder {
    testkit::TempDir dir{"remit-bench"};
    sim::FrontEndServer fe;
    HostContext ctx;
    platform::Event terminal{platform::Event::Reset::Manual, true};
    Folder() {
        clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
        clientdb::fixture::MakeParamStore(dir.path() / "brisko.sqlite", {{"ApFte_2_8", "Z1"}});
        std::ofstream(dir.path() / "config.xml")
            << "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
               "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs></Info>";
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUrl = fe.url();
        ctx.m_strMerchNo = "898440153990001";
        ctx.m_strUserId = "cashier";
        g_pubdata = &ctx;
        platform::ui::InitUi();
        Remit() = RemitState{};
        Remit().ctx = &ctx;
        Remit().terminal = &terminal;
    }
    ~Folder() {
        WaitForBackgroundRequests();
        g_pubdata = nullptr;
    }
};

// The first ShowForm: the window made, initialised and its tabs selected.
void BM_FirstShowFormToTabs(benchmark::State& state) {
    Folder f;
    platform::ui::Window panel;
    panel.Create("panel", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE, {0, 0, 795, 600}, nullptr);
    for (auto _ : state) {
        auto main = std::make_unique<CRemitdeskmaindlg>(&panel);
        main->CreateModeless();
        main->ShowWindow(platform::ui::SW_SHOW);
        main->ShowFormAt(0, 0, 795, 600);
        platform::ui::PumpMessages();
        if (main->Tabs().GetCurrentTab() != 1) state.SkipWithError("tabs not shown");
        state.PauseTiming();
        platform::ui::PumpMessagesUntil([&] { return main->preloadDone(); }, std::chrono::seconds(20));
        main.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstShowFormToTabs)->Unit(benchmark::kMillisecond)->Iterations(10);

// The add / edit dialog's pickers over a store of 150,000 branches (300
// cities, five head banks): the branches of one city and bank loaded into the
// branch picker, and a search by branch number.
void Pickers(benchmark::State& state, bool byNumber) {
    Folder f;
    {
        CClientDb db;
        db.Open(f.dir.str() + "/client.db");
        StoreBatch batch(db);
        db.ClearTable(3);
        db.InsertProvince("11", "北京");
        db.InsertHeadBank("102", "中国工商银行");
        for (int c = 0; c < 300; ++c) db.InsertCity({"11", "C" + std::to_string(c), "城市" + std::to_string(c)});
        for (int i = 0; i < 150000; ++i)
            db.InsertBankInfo({"11", "C" + std::to_string(i % 300), "10" + std::to_string(i % 5),
                               std::to_string(301100000000L + i), "测试银行第" + std::to_string(i) + "支行"});
        batch.Commit();
        remit::FillRegionLists(db);
    }
    CRemitdesksfkrgldlg d(nullptr);
    d.Init(0, 0);
    d.CreateModeless();
    d.Province().SelectByKey("11");
    d.City().ResetContent();
    d.City().AddItem("C7", "城市7");
    d.City().SelectByKey("C7");
    d.Bank().SelectByKey("102");
    d.SetNumberMode(byNumber);
    for (auto _ : state) {
        if (byNumber) {
            d.Edit(CRemitdesksfkrgldlg::kKeyword).SetWindowText("30110000100");
            d.SearchBranches();
        } else {
            d.LoadBranches();
        }
        if (d.Branch().GetCount() == 0) state.SkipWithError("no branches");
    }
}
void BM_LoadBranchesOver150000(benchmark::State& state) {
    Pickers(state, false);
}
void BM_NumberSearchOver150000(benchmark::State& state) {
    Pickers(state, true);
}
BENCHMARK(BM_LoadBranchesOver150000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberSearchOver150000)->Unit(benchmark::kMillisecond);

// A pass-through payment through the dialog (worker, messages, the core
// loaded per job) against the stub's export called directly.
void BM_PaymentThroughTheDialog(benchmark::State& state) {
    Folder f;
    sim::StubTxnCore stub(f.dir.path());
    stub.Script("POSP_Sale", 1);
    remit::SetParam("LIMITIP", "1");
    platform::ui::Window panel;
    panel.Create("panel", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE, {0, 0, 795, 600}, nullptr);
    for (auto _ : state) {
        CShowprintdlg d(&panel);
        d.SetData("K2026122712345678901", "", "12.50", 1);
        d.SetAutoClose(false);
        d.CreateModeless();
        d.SendMessage(platform::ui::WM_COMMAND, CShowprintdlg::kPay, 0);
        platform::ui::PumpMessagesUntil([&] { return d.jobs() == 1 && !d.running(); },
                                        std::chrono::seconds(10));
        if (!d.m_bPaid) state.SkipWithError("not paid");
    }
}
BENCHMARK(BM_PaymentThroughTheDialog)->Unit(benchmark::kMillisecond);

// The same job without the dialog: terminal kind read from brisko.sqlite, the
// core loaded, init_brisko, the event, the sale.
void BM_CardJobWithoutTheDialog(benchmark::State& state) {
    Folder f;
    sim::StubTxnCore stub(f.dir.path());
    stub.Script("POSP_Sale", 1);
    remit::CardJob job(f.ctx, &f.terminal, {}, remit::Pauses{{}, {}, {}});
    job.SetOrder("K2026122712345678901", "", "12.50");
    for (auto _ : state)
        if (job.Run(1) != 0) state.SkipWithError("not paid");
}
BENCHMARK(BM_CardJobWithoutTheDialog)->Unit(benchmark::kMillisecond);

// What the card dialog reads of config.xml as it is made: the file parsed
// each time against the read kept while the file's time and size hold.
void BM_CardDialogSettingsReadAndKept(benchmark::State& state) {
    Folder f;
    // Settled: a file written within the last second is read every time.
    std::filesystem::last_write_time(f.dir.path() / "config.xml",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto t = bench::MeasurePair(
        state, bench::ThreadCpuSeconds, [](int) {},
        [&](int side) {
            if (side == 1) {
                const remit::InfoSettings info(f.ctx.m_strAppDir);
                benchmark::DoNotOptimize(remit::ServiceTel(info));
                benchmark::DoNotOptimize(remit::ReadPauses(info));
            } else {
                benchmark::DoNotOptimize(remit::CardDialogSettings(f.ctx.m_strAppDir));
            }
            return true;
        },
        [](int) {});
    bench::SetPairCounters(state, t, "kept", "read");
}
BENCHMARK(BM_CardDialogSettingsReadAndKept)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_StubSaleCalledDirectly(benchmark::State& state) {
    Folder f;
    sim::StubTxnCore stub(f.dir.path());
    stub.Script("POSP_Sale", 1);
    platform::Module core;
    (void)core.Load(f.dir.path() / "txncore.so");
    using Sale = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*, const char*, const char*, const char*, char*, int);
    auto sale = core.FindAs<Sale>("POSP_Sale");
    const OrderInfoBlock block = remit::MakeOrderBlock("K2026122712345678901", "000000001250");
    const std::string json = remit::OrderJson("K2026122712345678901", "", "cashier", "000000001250");
    for (auto _ : state) {
        char reply[257] = {};
        if (!sale ||
            sale("cashier", f.ctx.m_strUrl.c_str(), "", f.ctx.m_strMerchNo.c_str(), "", "B2&2",
                 "000000001250", "156", reinterpret_cast<const char*>(&block), json.c_str(), reply, 0) != 1)
            state.SkipWithError("stub sale failed");
    }
}
BENCHMARK(BM_StubSaleCalledDirectly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

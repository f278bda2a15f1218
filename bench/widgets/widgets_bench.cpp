#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "delivered_db.h"
#include "sim/frontend_defaults.h"
#include "sim/goods_catalogue.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "shopdesk/goods_download.h"
#include "testkit/temp_dir.h"
#include "widgets/ui_list_ctrl.h"

namespace ui = platform::ui;

namespace {

// The resident set's peak in kB (VmHWM); writing 5 to clear_refs starts it afresh.
long PeakKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}
long CurrentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The simulator in a process of its own, so that what it records of every
// request is not counted as the client's memory. Forked before any thread runs
// in the child's copy of this process.
class SimProcess {
public:
    explicit SimProcess(long goods) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            sim::FrontEndServer fe;
            sim::serveGoodsCatalogue(fe, goods);
            const int port = fe.port();
            if (write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
            close(fds[1]);
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                fe.clearRequests();
            }
        }
        close(fds[1]);
        if (read(fds[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
        close(fds[0]);
    }
    ~SimProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/cgi-bin/entrans"; }
    bool ok() const { return port_ > 0; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

void BM_FullGoodsDownload(benchmark::State& state) {
    const long goods = state.range(0);
    SimProcess fe(goods);
    if (!fe.ok()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    long growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testkit::TempDir dir{"goods-bench"};
        clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db");
        GoodsDownloadSettings s;
        s.url = s.downUrl = fe.url();
        s.programDir = dir.str();
        std::atomic<int> run{kDownloadRunning};
        const long before = CurrentKb();
        ResetPeak();
        state.ResumeTiming();
        const DownloadResult r = GoodsDownload(s, true).Run(run, nullptr);
        state.PauseTiming();
        growth = PeakKb() - before;
        if (r.end != DownloadEnd::Finished) state.SkipWithError(r.boxText.c_str());
        state.ResumeTiming();
    }
    state.counters["goods"] = double(goods);
    state.counters["peak_growth_kB"] = double(growth);
}
BENCHMARK(BM_FullGoodsDownload)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillList(benchmark::State& state) {
    ui::InitUi();
    ui::Window owner;
    owner.Create("bench", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 800, 600}, nullptr);
    CUICListCtrl list;
    list.Create(&owner, {0, 0, 800, 600}, 8006);
    list.AddColumn("Name", "收款人", 120, kListText, true, true);
    list.AddColumn("Account", "账号", 180, kListText, true, false);
    list.AddColumn("Status", "状态", 80, kListText, true, false);
    list.AddColumn("Ops", "操作", 200, kListButtons, true, false);
    list.AddValueText("Status", "0", "未付款");
    list.SetRedrawOnInsert(false);
    list.ApplyColumns();
    list.EnableCheckColumn(true, kListCheck);
    const int rows = int(state.range(0));
    for (auto _ : state) {
        list.DeleteAllRows();
        for (int i = 0; i < rows; ++i) {
            list.SetPendingValue("ORDERXH", std::to_string(i + 1));
            list.SetPendingValue("Name", "收款人" + std::to_string(i));
            list.SetPendingValue("Account", "6222000000000000000");
            list.SetPendingValue("Status", "0");
            list.SetPendingValue("Ops", "编辑/汇款/删除");
            list.AddRow(0, true);
        }
        list.Invalidate(true);
        ui::PumpMessages();  // the one repaint of the visible rows
        benchmark::DoNotOptimize(list.GetRowCount());
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FillList)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

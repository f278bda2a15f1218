#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "program_dir.h"
#include "shell/indexmaindlg.h"

namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// One start of the program in `prog`, timed from the start to its start window
// on the screen; the close and the exit that follow are not counted. False
// (the run marked failed) when no start window came.
bool TimeToStartWindow(benchmark::State& state, ShopdeskProgramDir& prog) {
    const auto begin = Clock::now();
    auto run = prog.Start();
    ui::Hwnd wnd = 0;
    while (!wnd && Clock::now() - begin < 20s) {
        if (ui::Hwnd h = ui::FindWindow("shopdesk"); h && ui::IsWindowVisible(h))
            wnd = h;
        else
            std::this_thread::sleep_for(200us);
    }
    const auto shown = Clock::now();
    if (!wnd) {
        state.SkipWithError("no start window");
        run.Kill();
        return false;
    }
    state.SetIterationTime(std::chrono::duration<double>(shown - begin).count());
    ShopdeskProgramDir::PressClose(wnd);
    (void)run.Wait(20s);
    return true;
}

// The program from its start to its start window on the screen; the close and
// the exit that follow are not counted.
void BM_ProgramStartToStartWindowShown(benchmark::State& state) {
    ShopdeskProgramDir prog;
    prog.WriteConfig("<updateflage>1</updateflage>\n");
    ui::InitUi();
    for (auto _ : state) {
        if (!TimeToStartWindow(state, prog)) break;
    }
}
BENCHMARK(BM_ProgramStartToStartWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The first start of a delivered folder: the shipped encrypted store made
// plain on the way to the start window. A fresh folder each time (not timed).
void BM_FirstStartOfADeliveredFolder(benchmark::State& state) {
    ui::InitUi();
    for (auto _ : state) {
        state.PauseTiming();
        ShopdeskProgramDir prog;
        prog.WriteConfig("<updateflage>1</updateflage>\n");
        if (!clientdb::fixture::MakeDeliveredDb(prog.dir() / "plain.db").empty() ||
            !clientdb::fixture::MakeEncryptedCopy(prog.dir() / "plain.db", prog.dir() / "client.db",
                                                  clientdb::kDefaultShippedKey)
                 .empty()) {
            state.SkipWithError("no delivered store");
            break;
        }
        std::filesystem::remove(prog.dir() / "plain.db");
        state.ResumeTiming();
        if (!TimeToStartWindow(state, prog)) break;
    }
}
BENCHMARK(BM_FirstStartOfADeliveredFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The start window alone: construction, pages and controls, first showing.
void BM_StartWindowOpens(benchmark::State& state) {
    testkit::TempDir dir("shellbench");
    SetModuleDirOverride(dir.str());
    static HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    g_pubdata = &ctx;
    ui::InitUi();
    // The bare folder has no validation scripts: the login page's box about it is answered here.
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    for (auto _ : state) {
        CIndexmaindlg wnd;
        ui::RunOnUiThread([&] {
            ui::PumpMessagesUntil([&] { return wnd.IsWindowVisible(); }, 5s);
            wnd.EndDialog(ui::IDCANCEL);
        });
        wnd.DoModal();
    }
    ui::SetMessageBoxHook(nullptr);
    SetModuleDirOverride("");
}
BENCHMARK(BM_StartWindowOpens)->Unit(benchmark::kMillisecond);

}  // namespace

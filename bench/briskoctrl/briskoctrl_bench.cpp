// The cashier control's start and stop, and one call through the exports.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "control/tellix_api.h"
#include "control/tellix_ctrl.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "testkit/temp_dir.h"

namespace {

// An order the worker turns down at once: it then shows its failure for 5 s.
const char* const kBadOrder = " |O1|1|0|127.0.0.1|1|http://shop/r?| | | |0| |0021| | | | |n|v| | |m| | | |0|";

struct Folder {
    testkit::TempDir dir{"briskoctrl_bench"};
    testkit::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.str()};
    Folder() { std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all); }
};

// From the first paint to the worker's first request for a paint.
void FirstPaintToWorkerStart(benchmark::State& state) {
    Folder f;
    for (auto _ : state) {
        std::atomic<bool> started{false};
        brisko::CtrlSite site{{}, [&] { started = true; }};
        brisko::CtellixCtrl ctrl(site, f.dir.path());
        ctrl.SetCaption(kBadOrder);
        started = false;
        const auto t0 = std::chrono::steady_clock::now();
        ctrl.OnDraw(nullptr, 0, 0, 0);
        while (!started) std::this_thread::yield();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        ctrl.OnClose();
    }
}
BENCHMARK(FirstPaintToWorkerStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Close while the worker shows a failure: stop, wake, join.
void CloseToJoined(benchmark::State& state) {
    Folder f;
    for (auto _ : state) {
        std::atomic<int> paints{0};
        brisko::CtrlSite site{{}, [&] { ++paints; }};
        brisko::CtellixCtrl ctrl(site, f.dir.path());
        ctrl.SetCaption(kBadOrder);
        ctrl.OnDraw(nullptr, 0, 0, 0);
        while (ctrl.StatusTextNow().rfind(u"T01", 0) != 0) std::this_thread::yield();
        const auto t0 = std::chrono::steady_clock::now();
        ctrl.OnClose();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(CloseToJoined)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One call through the exports that touches no terminal (the Caption read).
void CallWithoutTerminalWork(benchmark::State& state) {
    Folder f;
    (void)platform::ui::IsUiThread();
    std::filesystem::copy_file(BRISKO_SO, f.dir.path() / "brisko.so");
    platform::Module lib;
    if (lib.Load(f.dir.path() / "brisko.so") != platform::ModuleError::Ok) {
        state.SkipWithError(lib.lastError().c_str());
        return;
    }
    auto create = lib.FindAs<decltype(&tellixCreate)>("tellixCreate");
    auto invoke = lib.FindAs<decltype(&tellixInvoke)>("tellixInvoke");
    auto destroy = lib.FindAs<decltype(&tellixDestroy)>("tellixDestroy");
    tellixControl* c = create("{E7A05C38-91DB-4C2F-A6E4-5B13D8F72C90}", nullptr);
    const char* args[] = {kBadOrder};
    char out[512];
    int needed = 0;
    invoke(c, -518, TELLIX_INVOKE_PUT, args, 1, out, sizeof out, &needed);
    for (auto _ : state) benchmark::DoNotOptimize(invoke(c, -518, TELLIX_INVOKE_GET, nullptr, 0, out, sizeof out, &needed));
    destroy(c);
}
BENCHMARK(CallWithoutTerminalWork)->Unit(benchmark::kMicrosecond);

}  // namespace

// The cashier control's start and stop, and one call through the exports and one through briskohost.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "control/tellix_api.h"
#include "host/bridge.h"
#include "platform/web_socket.h"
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

// brisko.so copied into the folder and loaded from there.
bool LoadCopy(const Folder& f, platform::Module& lib, benchmark::State& state) {
    std::filesystem::copy_file(BRISKO_SO, f.dir.path() / "brisko.so");
    if (lib.Load(f.dir.path() / "brisko.so") == platform::ModuleError::Ok) return true;
    state.SkipWithError(lib.lastError().c_str());
    return false;
}

// One call through the exports that touches no terminal (the Caption read).
void CallWithoutTerminalWork(benchmark::State& state) {
    Folder f;
    (void)platform::ui::IsUiThread();
    platform::Module lib;
    if (!LoadCopy(f, lib, state)) return;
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

// One call by name through briskohost's WebSocket (page to control and back),
// the control created from the registry as a page would, its worker not started.
void BridgeCallThroughTheSocket(benchmark::State& state) {
    Folder f;
    testkit::ScopedEnv registry("SUITE_REGISTRY_ROOT", (f.dir.path() / "reg").string());
    platform::ui::InitUi();
    platform::Module lib;
    if (!LoadCopy(f, lib, state)) return;
    auto reg = lib.FindAs<decltype(&DllRegisterServer)>("DllRegisterServer");
    if (!reg || reg() != 0) {
        state.SkipWithError("brisko.so did not register");
        return;
    }
    const std::string origin = "http://bench.example";
    briskohost::Settings settings;
    settings.port = 0;
    settings.allowedOrigins = {origin};
    briskohost::Bridge bridge(settings, f.dir.path(), [](const std::string&) {});
    platform::net::WebSocketClient page;
    if (!bridge.Start() || !page.Connect(bridge.port(), "/", origin, std::chrono::seconds(10))) {
        state.SkipWithError("no bridge");
        return;
    }
    // The order as the control's UTF-8 page text: it has no CJK.
    const std::string create = std::string(R"({"op":"create","clsid":"TELLIX.tellixCtrl.1","webctl":1,"caption":")") +
                               kBadOrder + "\"}";
    std::string text;
    page.SendText(create);
    while (page.NextText(text, std::chrono::seconds(20)) && text.find("\"created\"") == std::string::npos) {
    }
    int seq = 0;
    for (auto _ : state) {
        const std::string tag = "\"seq\":" + std::to_string(++seq) + ",";
        page.SendText("{\"op\":\"call\"," + tag + "\"name\":\"Caption\",\"kind\":\"get\"}");
        bool answered = false;
        while (!answered && page.NextText(text, std::chrono::seconds(10)))
            answered = text.find("\"result\"") != std::string::npos && text.find(tag) != std::string::npos;
        if (!answered) {
            state.SkipWithError("no answer");
            break;
        }
    }
    page.SendText(R"({"op":"close"})");
}
BENCHMARK(BridgeCallThroughTheSocket)->Unit(benchmark::kMicrosecond);

}  // namespace

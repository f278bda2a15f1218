// The notice program's costs: the list query of 1,000 notices (50 pages of
// 20) against the front-end simulator, a burst of 100 pushed notices to their
// pop-up requests, and the program's start to its handshake.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "alertwindow/notice_requests.h"
#include "alertwindow/push_channel.h"
#include "base/public_data.h"
#include "base/server_request.h"
#include "platform/joining_thread.h"
#include "sim/fake_notice_host.h"
#include "sim/frontend_server.h"
#include "sim/notice_book.h"
#include "sim/push_server.h"
#include "testkit/temp_dir.h"
#include "testkit/program_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::size_t StoreBytes(const NoticeStore& store) {
    std::size_t n = 0;
    for (int kind : {0, 2, 3})
        for (const auto& r : store.List(kind))
            n += sizeof r + r.Title.capacity() + r.Abstractcontent.capacity() + r.Content.capacity() + r.SendDate.capacity();
    return n;
}

void FetchThousandNotices(benchmark::State& state) {
    sim::FrontEndServer fe;
    sim::NoticeBook book;
    for (int i = 1; i <= 1000; ++i) {
        sim::BookNotice n(std::to_string(i), std::to_string(i % 3 == 0 ? 2 : 0), "测试通知标题" + std::to_string(i));
        n.Abstractcontent = std::string(200, 'a');
        n.SendDate = "2026-12-27 08:00:00";
        book.Add(n);
    }
    book.Serve(fe);
    ClearPublicData();
    SetNamedValue("CYMERCHID", "898000000000001");
    SetNamedValue("URL", fe.url());
    NoticeStore store;
    CServerRequest request;
    for (auto _ : state) FetchNoticeList(request, store, {});
    state.counters["notices"] = double(store.List(0).size() + store.List(2).size());
    state.counters["store_MB"] = double(StoreBytes(store)) / (1024.0 * 1024.0);
}
BENCHMARK(FetchThousandNotices)->Unit(benchmark::kMillisecond)->Iterations(5);

void PushBurstOfHundred(benchmark::State& state) {
    ClearPublicData();
    SetNamedValue("CYMERCHID", "898000000000001");
    std::string burst;
    for (int i = 1; i <= 100; ++i)
        burst += sim::InfoDataText({{"Id", std::to_string(i)}, {"Type", "2"}, {"Title", "推送" + std::to_string(i)}});
    for (auto _ : state) {
        state.PauseTiming();
        sim::PushServer push;
        NoticeStore store;
        CServerRequest request;
        std::atomic<int> counter{0}, popups{0};
        PushEffects fx;
        fx.popup = [&](const NoticeRecord&) { ++popups; };
        PushOptions o;
        o.host = "127.0.0.1";
        o.port = push.port();
        platform::JoiningThread worker([&](const platform::StopFlag& stop) {
            RunPushChannel(o, request, store, counter, fx, stop);
        });
        push.WaitForLogins(1, 5s);
        state.ResumeTiming();
        push.Push(burst);
        while (popups.load() < 100) std::this_thread::sleep_for(1ms);
        state.PauseTiming();
        worker.RequestStop();
        worker.Join();
        state.ResumeTiming();
    }
}
BENCHMARK(PushBurstOfHundred)->Unit(benchmark::kMillisecond)->Iterations(5);

void StartToHandshake(benchmark::State& state) {
    testkit::TempDir dir{"alertbench"};
    testkit::TempDir session{"alertbenchsession"};
    testkit::ScopedEnv runtime{"XDG_RUNTIME_DIR", session.str()};
    testkit::ScopedEnv qpa{"QT_QPA_PLATFORM", "offscreen"};
    testkit::LayOutProgram(dir.path(), {"alertwindow"});
    dir.write("config.xml", "<Info><systimer>18000</systimer></Info>");
    for (auto _ : state) {
        sim::FakeNoticeHost host;
        if (host.Start(dir.path() / "alertwindow") != platform::ProcessError::Ok) {
            state.SkipWithError("alertwindow did not start");
            break;
        }
        host.PumpUntil([&] { return host.companion() != 0; });
        state.PauseTiming();
        host.Command(0, 0);
        host.WaitExit(10s);
        state.ResumeTiming();
    }
}
BENCHMARK(StartToHandshake)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

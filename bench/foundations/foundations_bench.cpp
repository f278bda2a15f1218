// Front-end messages (build, parse, one exchange with the simulated front end) and
// the daily log with several writers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/json_reply.h"
#include "base/json_text.h"
#include "base/public_data.h"
#include "base/server_request.h"
#include "raw_post.h"
#include "sim/frontend_server.h"

namespace {

HostContext& host() {
    static HostContext h = [] {
        HostContext c;
        c.m_strInstNo = "00000000";
        c.m_strMerchNo = "898440153990001";
        c.m_strUserId = "cashier01";
        return c;
    }();
    g_pubdata = &h;
    return h;
}

void fillTypical(CServerRequest& r) {
    r.FillHeadFromConfig("7012", "080509", 3);
    r.AddRequestField(2, "Type", "2");
    r.AddRequestField(2, "provId", "11");
    r.AddRequestField(2, "cityId", "1100");
    r.AddRequestField(2, "bankId", "102");
    r.AddRequestField(3, "MerchName", "岑越测试商户");
    r.AddRequestField(3, "Address", "北京市西城区西单北大街120号");
    for (int i = 0; i < 6; ++i)
        r.AddRequestField(3, "Note" + std::to_string(i), "备注文字" + std::to_string(i));
}

std::string typicalReply() {
    std::string reply = "{\"RetCode\":\"7012_00\",\"RetMessage\":\"交易成功\",\"ThisBatchTotal\":\"20\"";
    for (int i = 0; i < 20; ++i)
        reply += ",\"bankData" + std::to_string(i) + "\":{\"bankId\":\"1021000000" + std::to_string(10 + i) +
                 "\",\"bankName\":\"中国工商银行北京西单支行" + std::to_string(i) + "\"}";
    return reply + "}";
}

void BM_BuildFrontEndMessage(benchmark::State& state) {
    host();
    CServerRequest r;
    std::size_t bytes = 0;
    for (auto _ : state) {
        fillTypical(r);
        const std::string text = r.ComposeRequestText();
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_BuildFrontEndMessage);

void BM_ParseFrontEndReply(benchmark::State& state) {
    const std::string reply = typicalReply();
    for (auto _ : state) {
        Json::Value v;
        ParseJsonText(reply, v);
        std::string last = JsonMemberText(v["bankData19"], "bankName");
        benchmark::DoNotOptimize(last.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ParseFrontEndReply);

// The same reply read in place, as the exchanges read it.
void BM_ReadFrontEndReplyInPlace(benchmark::State& state) {
    const std::string reply = typicalReply();
    JsonReply view;
    for (auto _ : state) {
        view.Parse(reply);
        std::string last = view.Root().Member("bankData19").Member("bankName").Text();
        benchmark::DoNotOptimize(last.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ReadFrontEndReplyInPlace);

// One whole exchange over HTTP with the simulated front end on the loopback.
void BM_PostAndUnpack(benchmark::State& state) {
    sim::FrontEndServer fe;
    fe.script("7012", sim::Reply{typicalReply()});
    host().m_strUrl = fe.url();
    CServerRequest r;
    for (auto _ : state) {
        fillTypical(r);
        char message[kRequestMessageSize] = {};
        if (r.SendAndUnpack(message) != 0) state.SkipWithError("exchange failed");
    }
}
BENCHMARK(BM_PostAndUnpack)->Unit(benchmark::kMicrosecond);

// Side by side in one run, against the same simulated peer, in alternation so that
// the machine's load falls on both alike: the client's whole exchange (fill, write,
// post, parse, read the code) and the raw POST of the body it sent. The counters are
// the means per exchange; `ratio` is client / raw (target: within 1.2).
void BM_ExchangeBesideRawPost(benchmark::State& state) {
    sim::FrontEndServer fe;
    fe.script("7012", sim::Reply{typicalReply()});
    host().m_strUrl = fe.url();
    curl_global_init(CURL_GLOBAL_ALL);
    CServerRequest r;
    using Clock = std::chrono::steady_clock;
    Clock::duration client{}, raw{};
    std::string answer;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        fillTypical(r);
        char message[kRequestMessageSize] = {};
        if (r.SendAndUnpack(message) != 0) state.SkipWithError("exchange failed");
        const auto t1 = Clock::now();
        if (!bench::RawPost(fe.url(), r.RequestText(), answer)) state.SkipWithError("raw post failed");
        const auto t2 = Clock::now();
        client += t1 - t0;
        raw += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    const double clientUs = std::chrono::duration<double, std::micro>(client).count() / n;
    const double rawUs = std::chrono::duration<double, std::micro>(raw).count() / n;
    state.counters["client_us"] = clientUs;
    state.counters["raw_us"] = rawUs;
    state.counters["ratio"] = rawUs > 0 ? clientUs / rawUs : 0;
}
BENCHMARK(BM_ExchangeBesideRawPost)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(3.0);

// A request built and handed to the transport by a worker that has just woken,
// as one press does: 2 ms asleep before each, untimed, so that its caches are as
// cold as the press leaves them. /0 has the fee request's fields and a short
// answer, /1 the payment page query's and a page of 15 rows. The time ends where
// the transport is entered; the transport hands back its answer at once.
// `unpack_us` is the time from the transport's return to the send's.
thread_local std::chrono::steady_clock::time_point t_handedOver, t_answered;
thread_local const std::string* t_answer = nullptr;

std::string pageAnswer() {
    std::string a = "{\"RetCode\":\"7016_00\",\"RetMessage\":\"交易成功\",\"pageCount\":\"3\",\"TotalNum\":\"41\","
                    "\"ThisBatchTotal\":\"15\"";
    for (int i = 0; i < 15; ++i)
        a += ",\"UserData" + std::to_string(i) + "\":{\"OrderNo\":\"FS2026122909351200" + std::to_string(10 + i) +
             "\",\"TermNo\":\"T0001\",\"Amount\":\"" + std::to_string(100 + i) +
             ".50\",\"Time\":\"2026-12-29 09:35:12\",\"AccType\":\"借记卡\",\"Prcode\":\"已划付\","
             "\"Operator\":\"cashier01\"}";
    return a + "}";
}

int handOverAtOnce(const std::string&, const std::string& body, std::string& reply, char*, int) {
    t_handedOver = std::chrono::steady_clock::now();
    reply = body;
    reply += *t_answer;
    t_answered = std::chrono::steady_clock::now();
    return 0;
}

void publishHead() {
    SetNamedValue("CYMERCHID", "898440153990001");
    SetNamedValue("CYINSTID", "00000000");
    SetNamedValue("USERID", "cashier01");
    SetNamedValue("SOFTVER", "3.2.17");
    SetNamedValue("HARDVER", "PC-LINUX-X86_64");
    SetNamedValue("URL", "http://127.0.0.1:1/front");
}

[[gnu::noinline]] int buildAndWrite(int kind) {
    CServerRequest r;
    if (kind == 0) {
        r.FillHeadFromConfig("7015", "093512", 3);
        r.AddRequestField(3, "IsSend", "1");
        r.AddRequestField(3, "PayAcc", "6222020200112233445");
        r.AddRequestField(3, "Amount", "1250.00");
        r.AddRequestField(3, "Note", "货款");
        r.AddRequestField(3, "Mphone", "13800138000");
        r.AddRequestField(3, "Useage", "货款归集");
        r.AddRequestField(3, "FeePayFlag", "1");
    } else {
        r.FillHeadFromConfig("7016", "093512", 3);
        r.AddRequestField(2, "CurPage", std::to_string(1));
        r.AddRequestField(2, "PageSize", std::to_string(15));
        r.AddRequestField(3, "OrderNo", "");
        r.AddRequestField(3, "Isduty", "0");
        r.AddRequestField(3, "StartTime", "20261201");
        r.AddRequestField(3, "EndTime", "20261229");
    }
    char message[kRequestMessageSize] = {};
    return r.SendAndUnpack(message);
}

void BM_ColdRequestBuild(benchmark::State& state) {
    publishHead();
    SetRequestTransport(&handOverAtOnce, nullptr);
    const int kind = static_cast<int>(state.range(0));
    const std::string answer = kind == 0 ? "{\"RetCode\":\"00\",\"RetMessage\":\"交易成功\"}" : pageAnswer();
    t_answer = &answer;
    std::vector<double> unpack;
    unpack.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto start = std::chrono::steady_clock::now();
        if (buildAndWrite(kind) != 0) state.SkipWithError("exchange failed");
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t_handedOver - start).count());
        unpack.push_back(std::chrono::duration<double, std::micro>(end - t_answered).count());
    }
    std::sort(unpack.begin(), unpack.end());
    if (!unpack.empty()) state.counters["unpack_us"] = unpack[unpack.size() / 2];  // the median
    SetRequestTransport(nullptr, nullptr);
    ClearPublicData();
}
BENCHMARK(BM_ColdRequestBuild)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

std::filesystem::path logDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("foundations-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(d / "log");
        return d;
    }();
    return dir;
}

// Four threads writing lines of 200 bytes to the same daily log.
void BM_DailyLog(benchmark::State& state) {
    if (state.thread_index() == 0) {
        host().m_strAppDir = logDir().string() + "/";
    }
    const std::string text = "thread " + std::to_string(state.thread_index()) + " " + std::string(180, 'x');
    for (auto _ : state) WriteLog("bench", text.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DailyLog)->Threads(1)->Threads(4)->UseRealTime();

// Reads back what the writers left: every line whole (bad_lines must be 0).
void BM_DailyLogLinesIntact(benchmark::State& state) {
    std::size_t lines = 0, bad = 0;
    for (auto _ : state) {
        lines = bad = 0;
        for (const auto& entry : std::filesystem::directory_iterator(logDir() / "log")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string line;
            while (std::getline(in, line)) {
                ++lines;
                // stamp(19) + " " + user + " " + "bench" + "  " + text(189)
                const bool whole = line.size() == 19 + 1 + 9 + 1 + 5 + 2 + 189 &&
                                   line.compare(30, 7, "bench  ") == 0 && line.compare(37, 7, "thread ") == 0;
                if (!whole) ++bad;
            }
        }
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["bad_lines"] = static_cast<double>(bad);
    std::error_code ec;
    std::filesystem::remove_all(logDir(), ec);
}
BENCHMARK(BM_DailyLogLinesIntact)->Iterations(1);

}  // namespace

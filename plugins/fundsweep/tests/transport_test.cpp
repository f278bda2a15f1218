#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/public_data.h"
#include "fundsweep/transport.h"
#include "testkit/temp_dir.h"

using namespace std::chrono_literals;

namespace {

// A loopback server with one path per behaviour.
struct Peer {
    httplib::Server server;
    int port = 0;
    std::thread thread;
    Peer() {
        server.Post("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        server.Post("/from", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/to", 307); });
        server.Post("/to", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("arrived:" + req.body, "text/plain");
        });
        server.Post("/silent", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(3s);
            res.set_content("late", "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(req.body.size() % 7 * 10));
            res.set_content("<" + req.body + ">", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(5ms);
    }
    ~Peer() {
        server.stop();
        thread.join();
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

}  // namespace

TEST(FundTransport, EmptyBodyRedirectAndSilentServer) {
    Peer peer;
    char error[kHttpErrorTextSize] = {};
    std::string reply;
    ASSERT_EQ(fund::HttpPostJsonGlobal(peer.url("/empty"), "{\"a\":1}", reply, error), 0) << error;
    EXPECT_EQ(reply, "{\"a\":1}");

    ASSERT_EQ(fund::HttpPostJsonGlobal(peer.url("/from"), "x", reply, error), 0) << error;
    EXPECT_EQ(reply, "xarrived:x");

    fund::SetPostTimeoutSeconds(1);
    reply = "kept";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fund::HttpPostJsonGlobal(peer.url("/silent"), "x", reply, error), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(reply, "kept");
    EXPECT_NE(std::string(error), "");
    fund::SetPostTimeoutSeconds(30);

    // Nobody listening: a failure, returned, not the end of the process.
    EXPECT_EQ(fund::HttpPostJsonGlobal("http://127.0.0.1:1/", "x", reply, error), 1);
}

TEST(FundTransport, ConcurrentExchangesKeepTheirRepliesApart) {
    Peer peer;
    std::vector<std::future<std::string>> runs;
    for (int i = 0; i < 12; ++i)
        runs.push_back(std::async(std::launch::async, [&peer, i] {
            std::string body = "body" + std::to_string(i) + std::string(i, 'x');
            std::string reply;
            char error[kHttpErrorTextSize] = {};
            if (fund::HttpPostJsonGlobal(peer.url("/echo"), body, reply, error) != 0) return std::string("failed");
            return reply == body + "<" + body + ">" ? std::string("ok") : reply;
        }));
    for (auto& r : runs) EXPECT_EQ(r.get(), "ok");
}

// What the exchange writes to the error stream reaches the daily log too: the
// set-up failures of the foundations' transfer and the failed transfer.
TEST(FundTransport, EveryDiagnosticReachesTheDailyLog) {
    testkit::TempDir dir{"fundlog"};
    std::filesystem::create_directories(dir.path() / "log");
    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    g_pubdata = &ctx;
    char error[kHttpErrorTextSize] = {};
    std::string reply;
    const std::string huge = "http://127.0.0.1/" + std::string(9u << 20, 'a');  // more than libcurl takes
    EXPECT_EQ(fund::HttpPostJsonGlobal(huge, "x", reply, error), 1);
    EXPECT_EQ(fund::HttpPostJsonGlobal("http://127.0.0.1:1/", "x", reply, error), 1);
    g_pubdata = nullptr;
    std::string logged;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "log")) {
        std::ifstream in(e.path(), std::ios::binary);
        logged.append(std::istreambuf_iterator<char>(in), {});
    }
    for (const char* line : {"Failed to set URL [", "Connection initializion failed", "Failed to get 'http://127.0.0.1:1/'"})
        EXPECT_NE(logged.find(line), std::string::npos) << line;
}

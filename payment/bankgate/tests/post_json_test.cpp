/*
 * Checks PostJson against a real HTTP server on the loopback address. In each case here it returns
 * 0, even when the transfer fails, so failure shows only in the error text and in a reply left
 * unchanged. AnswerOf then separates a real answer from an empty one.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "bankgate/posting.h"

namespace {

using namespace std::chrono_literals;

class Loopback {
public:
    // Binding comes before the thread starts, so the port is known to url() at once. The wait
    // keeps a test from posting, or the destructor from stopping the server, before it runs.
    Loopback() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(5ms);
    }
    ~Loopback() {
        // stop() ends the listening call; without it join() would wait forever, and destroying an
        // unjoined thread terminates the process.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    httplib::Server& server() { return server_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(PostJson, EmptyAnswerRedirectsAndTimeOut) {
    Loopback s;
    s.server().Post("/empty", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "textml"); });
    s.server().Post("/answer", [](const httplib::Request& q, httplib::Response& r) {
        // Answers "bad" unless the Content-Type is textml, so the /moved case also proves that the
        // header survives the redirect.
        r.set_content(q.get_header_value("Content-Type") == "textml" ? "{\"RetCode\":\"00\"}" : "bad", "textml");
    });
    s.server().Post("/moved", [&](const httplib::Request&, httplib::Response& r) {
        // 307 keeps the method and body, so the redirected request is still a POST.
        r.status = 307;
        r.set_header("Location", s.url("/answer"));
    });
    s.server().Post("/elsewhere", [](const httplib::Request&, httplib::Response& r) {
        r.status = 307;
        r.set_header("Location", "file:///etc/passwd");
    });
    s.server().Post("/slow", [](const httplib::Request&, httplib::Response& r) {
        std::this_thread::sleep_for(2500ms);
        r.set_content("late", "textml");
    });
    const std::string request = "{\"AppHead\":{\"TransType\":\"1001\"}}";
    std::string reply;
    char error[1024] = {};
    EXPECT_EQ(bankgate::PostJson(s.url("/empty"), request, reply, 30, error), 0);
    // After an empty answer reply holds the request itself, which AnswerOf turns into an empty
    // string.
    EXPECT_EQ(reply, request);
    EXPECT_EQ(bankgate::AnswerOf(reply, request), "");

    reply.clear();
    EXPECT_EQ(bankgate::PostJson(s.url("/moved"), request, reply, 30, error), 0);
    EXPECT_EQ(bankgate::AnswerOf(reply, request), "{\"RetCode\":\"00\"}");

    // A redirect to another scheme is not followed: the transfer fails, the reply stays.
    reply = "kept";
    EXPECT_EQ(bankgate::PostJson(s.url("/elsewhere"), request, reply, 30, error), 0);
    EXPECT_EQ(reply, "kept");
    EXPECT_NE(error[0], '\0');

    // Cleared because the failed redirect left its text here, which would satisfy the last check.
    error[0] = '\0';
    const auto start = std::chrono::steady_clock::now();
    // The limit is 1 s and the server answers after 2.5 s; returning within 2.4 s proves that the
    // call gave up by itself.
    EXPECT_EQ(bankgate::PostJson(s.url("/slow"), request, reply, 1, error), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2400ms);
    EXPECT_EQ(reply, "kept");
    EXPECT_NE(error[0], '\0');
}

TEST(PostJson, UnreachableServerLeavesTheReplyAndNamesTheFailure) {
    std::string reply = "kept";
    char error[1024] = {};
    EXPECT_EQ(bankgate::PostJson("http://127.0.0.1:1/", "{}", reply, 5, error), 0);
    EXPECT_EQ(reply, "kept");
    EXPECT_NE(error[0], '\0');
}

}  // namespace

#include "base/http_transport.h"

#include <httplib.h>

#include <mutex>
#include <thread>
#include <vector>

#include "net_fixture.h"

namespace {

using namespace std::chrono_literals;

// A plain HTTP server for what the front-end simulator does not do (redirects,
// downloads with authentication).
class PlainServer {
public:
    PlainServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~PlainServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    httplib::Server& server() { return server_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

using HttpPost = FrontEndTest;

TEST_F(HttpPost, ReplyIsTheBodyFollowedByTheAnswerAndGbkGoesOutByteForByte) {
    fe_.script("*", sim::Reply{"{\"RetCode\":\"00\",\"RetMessage\":\"交易成功\"}"});
    const std::string body = "{\"AppHead\":{\"TransType\":\"7012\"},\"Name\":\"岑越商户\"}\n";
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    EXPECT_EQ(HttpPostJson(fe_.url(), body, reply, error, 10), 0);
    EXPECT_EQ(reply, body + "{\"RetCode\":\"00\",\"RetMessage\":\"交易成功\"}");
    EXPECT_EQ(CurlReplyCopy(), reply);  // the module's copy of the reply text
    ASSERT_EQ(fe_.requestCount(), 1u);
    const auto got = fe_.requests()[0];
    EXPECT_EQ(got.body, body);
    EXPECT_EQ(got.header("Content-Type"), "textml");
    EXPECT_EQ(got.method, "POST");
}

TEST_F(HttpPost, TheModulesReplyCopyIsTheWholeTextOfTheLastTarget) {
    // An answer that arrives in many blocks.
    const std::string big = "{\"RetCode\":\"00\",\"Data\":\"" + std::string(300000, 'x') + "\"}";
    fe_.script("*", sim::Reply{big}, sim::Raw{});
    const std::string body = "{\"AppHead\":{\"TransType\":\"7012\"}}\n";
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    ASSERT_EQ(HttpPostJson(fe_.url(), body, reply, error, 10), 0);
    EXPECT_EQ(reply, body + big);
    EXPECT_EQ(CurlReplyCopy(), reply);

    std::string a = "req:", b;
    EXPECT_EQ(CurlWriteToString(const_cast<char*>("ab"), 1, 2, &a), 2u);
    EXPECT_EQ(CurlReplyCopy(), "req:ab");
    EXPECT_EQ(CurlWriteToString(const_cast<char*>("cd"), 2, 1, &a), 2u);
    EXPECT_EQ(CurlReplyCopy(), "req:abcd");
    EXPECT_EQ(CurlWriteToString(const_cast<char*>("x"), 1, 1, &b), 1u);
    EXPECT_EQ(CurlReplyCopy(), "x");
    EXPECT_EQ(CurlWriteToString(const_cast<char*>("ef"), 1, 2, &a), 2u);
    EXPECT_EQ(CurlReplyCopy(), "req:abcdef");
    EXPECT_EQ(CurlWriteToString(const_cast<char*>("zz"), 1, 2, nullptr), 0u);  // no target: stops
    EXPECT_EQ(CurlReplyCopy(), "req:abcdef");
}

// A broken or hostile peer cannot make a client keep more than the limit,
// whether it sends without end or announces a huge length.
TEST_F(HttpPost, RepliesPastTheLimitFailWithAClearErrorAndKeepNothing) {
    fe_.script("*", sim::Endless{});
    PlainServer announced;
    announced.server().Post("/huge", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(std::size_t(1) << 40, "text/plain",
                                 [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     static const std::string filler(64 * 1024, ' ');
                                     return sink.write(filler.data(), filler.size());
                                 });
    });
    for (const std::string& url : {fe_.url(), announced.url("/huge")}) {
        SCOPED_TRACE(url);
        std::string reply = "before";
        char error[kHttpErrorTextSize] = {};
        EXPECT_EQ(HttpPostJson(url, "{\"AppHead\":{\"TransType\":\"7012\"}}\n", reply, error, 30), 0);
        EXPECT_EQ(reply, "before");
        EXPECT_STREQ(error, "Reply larger than 67108864 bytes");
    }
}

TEST_F(HttpPost, AnswersWithoutBodyErrorStatusOrNoPeer) {
    const std::string body = "{\"AppHead\":{\"TransType\":\"7012\"}}\n";
    std::string reply;
    char error[kHttpErrorTextSize] = {};

    fe_.script("7012", sim::Reply{""}, sim::Times{1});
    EXPECT_EQ(HttpPostJson(fe_.url(), body, reply, error, 10), 0);
    EXPECT_EQ(reply, body);  // nothing received

    fe_.script("7012", sim::Reply{"busy"}, sim::Status{500}, sim::Times{1});
    reply.clear();
    EXPECT_EQ(HttpPostJson(fe_.url(), body, reply, error, 10), 0);
    EXPECT_EQ(reply, body + "busy");  // the status is not examined

    fe_.script("7012", sim::Reply{"{}"}, sim::Delay{3000ms}, sim::Times{1});
    reply.clear();
    EXPECT_EQ(HttpPostJson(fe_.url(), body, reply, error, 1), 0);
    EXPECT_EQ(reply, "");
    EXPECT_NE(std::string(error), "");

    error[0] = '\0';
    EXPECT_EQ(HttpPostJson("http://127.0.0.1:1/", body, reply, error, 5), 0);
    EXPECT_EQ(reply, "");
    EXPECT_NE(std::string(error), "");
}

TEST(HttpPostRedirect, FollowsHttpRedirectsOnly) {
    PlainServer s;
    std::string target = s.url("/target");
    s.server().Post("/moved",
                    [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(target, 302); });
    // libcurl turns a POST into a GET on a 302, as browsers do.
    s.server().Get("/target", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("arrived", "text/plain");
    });
    s.server().Post("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd", 302);
    });
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    EXPECT_EQ(HttpPostJson(s.url("/moved"), "x", reply, error, 10), 0);
    EXPECT_EQ(reply.substr(1), "arrived");
    reply.clear();
    EXPECT_EQ(HttpPostJson(s.url("/elsewhere"), "x", reply, error, 10), 0);
    EXPECT_EQ(reply, "");
    EXPECT_NE(std::string(error), "");
    EXPECT_EQ(HttpPostJson("ftp://127.0.0.1/x", "x", reply, error, 10), 0);
    EXPECT_EQ(reply, "");
}

// Handles are reused from post to post; what one post set or met
// (its connection, its failure) is not carried into the next.
TEST(HttpPostHandle, EveryPostHasAConnectionOfItsOwnAndNoWaitForAContinue) {
    PlainServer s;
    std::mutex lock;
    std::vector<int> ports;
    std::vector<std::string> expects;
    s.server().Post("/fe", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> hold(lock);
        ports.push_back(req.remote_port);
        expects.push_back(req.get_header_value("Expect"));
        res.set_content("ok", "text/plain");
    });
    const std::string big(2 * 1024 * 1024, 'b');
    char error[kHttpErrorTextSize] = {};
    for (const std::string& body : {std::string("one"), big, std::string("three")}) {
        std::string reply;
        ASSERT_EQ(HttpPostJson(s.url("/fe"), body, reply, error, 10), 0);
        EXPECT_EQ(reply, body + "ok");
        EXPECT_STREQ(error, "");
        reply.clear();
        EXPECT_EQ(HttpPostJson("http://127.0.0.1:1/none", body, reply, error, 10), 0);  // nobody listens
        EXPECT_EQ(reply, "");
        EXPECT_STRNE(error, "");
        error[0] = '\0';
    }
    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_NE(ports[0], ports[1]);
    EXPECT_NE(ports[1], ports[2]);
    EXPECT_NE(ports[0], ports[2]);
    EXPECT_EQ(expects, std::vector<std::string>(3, ""));
}

TEST(HttpDownload, WritesOnlyWhatArrivesAndFailsOnErrors) {
    PlainServer s;
    s.server().Get("/pkg.zip", [](const httplib::Request& req, httplib::Response& res) {
        // "user:secret" in Base64
        if (req.get_header_value("Authorization") != "Basic dXNlcjpzZWNyZXQ=") {
            res.status = 401;
            res.set_content("denied", "text/plain");
            return;
        }
        res.set_content(std::string("PK\x03\x04\0\xff", 6), "application/zip");
    });
    s.server().Get(
        "/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    testkit::TempDir dir("download");
    const std::string file = (dir.path() / "NewSoft.zip").string();

    EXPECT_EQ(HttpDownloadToFile(s.url("/pkg.zip"), file, "user", "secret"), 0);
    EXPECT_EQ(dir.read("NewSoft.zip"), std::string("PK\x03\x04\0\xff", 6));

    const std::string empty = (dir.path() / "empty.bin").string();
    EXPECT_EQ(HttpDownloadToFile(s.url("/empty"), empty, "user", "secret"), 0);
    EXPECT_FALSE(std::filesystem::exists(empty));

    const std::string denied = (dir.path() / "denied.zip").string();
    EXPECT_EQ(HttpDownloadToFile(s.url("/pkg.zip"), denied, "user", "wrong"), 1);
    EXPECT_FALSE(std::filesystem::exists(denied));

    EXPECT_EQ(HttpDownloadToFile(s.url("/missing"), denied, "user", "secret"), 1);
    EXPECT_EQ(
        HttpDownloadToFile(s.url("/pkg.zip"), (dir.path() / "no" / "dir.zip").string(), "user", "secret"), 1);
}

// A body past the caller's bound, sent without end or announced, fails and
// leaves no file: an endless one would fill the disk.
TEST(HttpDownload, ABodyPastTheBoundFailsAndLeavesNothing) {
    PlainServer s;
    s.server().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("image/png", [](std::size_t, httplib::DataSink& sink) {
            static const std::string filler(64 * 1024, 'p');
            return sink.write(filler.data(), filler.size());
        });
    });
    s.server().Get("/announced", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(3 << 20, 'p'), "image/png");
    });
    testkit::TempDir dir("download");
    const std::string file = (dir.path() / "1.png").string();
    for (const char* path : {"/endless", "/announced"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(HttpDownloadToFile(s.url(path), file, "", "", 2 << 20), 1);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_EQ(HttpDownloadToFile(s.url("/announced"), file, "", "", 3 << 20), 0);
    EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t(3) << 20);
}

}  // namespace

// The browser bridge from a real browser: Debian's chromium, headless,
// driven over its DevTools port on 127.0.0.1.
#include <gtest/gtest.h>
#include <json/json.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "host/bridge.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/ui/app.h"
#include "platform/web_socket.h"
#include "sim/portal_server.h"
#include "page_json.h"
#include "tests/card_flow_fixture.h"

namespace {

using namespace std::chrono_literals;
using brisko::test::CardFlow;
namespace fs = std::filesystem;

constexpr const char* kChromium = "/usr/bin/chromium";

using briskohost::test::Compact;
using briskohost::test::Parse;

// Shifts six bits per character into an accumulator and emits a byte once eight are waiting; count
// is how many low bits are still unread. For "TWFu", T=19 and W=22 give 19<<6|22 = 1238 with 12
// bits, so 1238>>4 = 77, 'M', is written and 4 bits remain. Old bits running off the top of the
// unsigned are harmless, as they were already written.
std::string Base64Decode(const std::string& in) {
    static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : in) {
        const auto at = abc.find(c);
        if (at == std::string::npos) continue;  // '=' and line ends
        bits = (bits << 6) | unsigned(at);
        if ((count += 6) >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// The zeroed sin_port asks the kernel for an unused loopback port, and getsockname reads back
// which one it chose. The socket is closed again so that the bridge can bind the number itself.
std::uint16_t FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// One headless browser with a fresh profile, and its first page over DevTools.
class Browser {
public:
    // Port 0 lets the browser choose its DevTools port, which Attach then reads from the profile.
    // The profile has to be fresh: a DevToolsActivePort file left by an earlier run would be taken
    // for this browser's.
    explicit Browser(const fs::path& profile) {
        std::vector<std::string> args = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                         "--disable-background-networking", "--disable-component-update",
                                         "--disable-sync", "--user-data-dir=" + profile.string(),
                                         "--remote-debugging-port=0", "--window-size=800,600"};
        if (::geteuid() == 0) args.push_back("--no-sandbox");  // its sandbox cannot run as root
        args.push_back("about:blank");
        ok_ = process_.Start(kChromium, args) == platform::ProcessError::Ok && Attach(profile);
    }
    // Wait follows Kill so that the ended process is collected before its profile folder goes
    // away; its outcome makes no difference here.
    ~Browser() {
        page_.Close();
        process_.Kill();
        (void)process_.Wait(10s);
    }
    bool ok() const { return ok_; }

    // A DevTools command's result; null on an error or time-out.
    Json::Value Call(const std::string& method, Json::Value params = Json::objectValue,
                     std::chrono::seconds limit = 30s) {
        Json::Value m;
        // A new id for each command keeps a late answer to a timed-out one from being taken for
        // the current answer.
        m["id"] = ++lastId_;
        m["method"] = method;
        m["params"] = std::move(params);
        if (!page_.SendText(Compact(m))) return {};
        const auto until = std::chrono::steady_clock::now() + limit;
        std::string text;
        while (std::chrono::steady_clock::now() < until) {
            // Short waits bring the loop back to its deadline even when the browser sends nothing.
            if (!page_.NextText(text, 100ms)) continue;
            Json::Value v = Parse(text);
            // DevTools events arrive on the same socket without an id. A missing id reads as 0 and
            // ids start at 1, so events are skipped here.
            if (v["id"].asInt() != lastId_) continue;
            if (!v.isMember("error")) return v["result"];
            lastError_ = method + ": " + Compact(v["error"]);
            return {};
        }
        lastError_ = method + ": no answer";
        return {};
    }
    // The script's value (a promise is awaited) as text.
    std::string Eval(const std::string& script, std::chrono::seconds limit = 30s) {
        Json::Value p;
        p["expression"] = script;
        p["awaitPromise"] = true;
        p["returnByValue"] = true;
        const Json::Value r = Call("Runtime.evaluate", p, limit);
        // A throw or a rejected promise comes back as a successful command with exceptionDetails,
        // so it is turned into text that callers can print.
        if (r.isMember("exceptionDetails")) return "exception: " + Compact(r["exceptionDetails"]);
        const Json::Value& v = r["result"]["value"];
        // Strings come back bare and other values as JSON: true gives "true". A failed Call has no
        // value and gives "null".
        return v.isString() ? v.asString() : Compact(v);
    }
    bool Open(const std::string& url) {
        Json::Value p;
        p["url"] = url;
        if (Call("Page.navigate", p).isNull()) return false;
        // Page.navigate answers before the page has loaded. The address is compared too, because
        // the page being left may already be 'complete'. The match is exact, so url must be spelt
        // as the browser reports it.
        return WaitFor("document.readyState === 'complete' && location.href === " + Quote(url), 20s);
    }
    bool WaitFor(const std::string& condition, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            // String() makes the outcome comparable as text. An exception or time-out, as can
            // happen while a page is being replaced, counts as "not yet" and is tried again.
            if (Eval("String(" + condition + ")", 5s) == "true") return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // A JSON string literal also serves as a JavaScript one, so quotes and backslashes in s cannot
    // end the literal early.
    static std::string Quote(const std::string& s) {
        Json::Value v = s;
        return Compact(v);
    }

private:
    bool Attach(const fs::path& profile) {
        // The browser writes its DevTools port into the profile once it listens.
        std::uint16_t port = 0;
        // Up to 300 tries of 100 ms, about 30 seconds. A file that is missing or still empty fails
        // the read and leaves port at 0, which means another try.
        for (int i = 0; i < 300 && !port; ++i) {
            std::ifstream in(profile / "DevToolsActivePort");
            int p = 0;
            if (in >> p) port = static_cast<std::uint16_t>(p);
            else std::this_thread::sleep_for(100ms);
        }
        if (!port) return false;
        std::string body;
        // The port can answer before a page target is listed, so the list is fetched again until
        // one appears.
        for (int i = 0; i < 50; ++i) {
            if (platform::net::HttpGet(port, "/json/list", body, 5s) == 200) {
                for (const auto& t : Parse(body)) {
                    const std::string ws = t["webSocketDebuggerUrl"].asString();
                    if (t["type"].asString() != "page" || ws.empty()) continue;
                    const std::string path = ws.substr(ws.find('/', std::string("ws://").size()));
                    // No Origin header: DevTools takes only tools that send none.
                    if (!page_.Connect(port, path, "", 10s)) return false;
                    return !Call("Page.enable").isNull() && !Call("Runtime.enable").isNull();
                }
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    platform::Process process_;
    platform::net::WebSocketClient page_;
    int lastId_ = 0;
    bool ok_ = false;

public:
    // Text of the last command that failed or timed out; a later success does not clear it.
    std::string lastError_;
};

struct ChromiumBridge : CardFlow {
    sim::PortalServer shop;
    std::unique_ptr<briskohost::Bridge> bridge;
    std::vector<std::string> logLines;
    // Guards logLines, which the bridge's log callback fills while the test reads it through
    // logged().
    std::mutex logMutex;
    std::uint16_t port = 0;

    void SetUp() override {
        platform::ui::InitUi();  // the control draws through the layer's application object
        CardFlow::SetUp();
        ASSERT_TRUE(fs::exists(kChromium)) << "scripts/setup installs chromium";
        ASSERT_EQ(lib->reg(), 0);
        seedDayKeys();
        // The port must be known before the settings are filled, since origin() builds the allowed
        // origin from it.
        port = FreePort();
        briskohost::Settings s;
        s.port = port;
        // Only the bridge's own pages are listed. The shop listens on another port, which makes it
        // a different origin.
        s.allowedOrigins = {origin()};
        bridge = std::make_unique<briskohost::Bridge>(s, WEB_DIR, [this](const std::string& line) {
            std::lock_guard<std::mutex> l(logMutex);
            logLines.push_back(line);
        });
        ASSERT_TRUE(bridge->Start()) << bridge->error();
    }
    void TearDown() override {
        // The bridge's log callback uses logLines and logMutex. Both are declared after bridge and
        // would be destroyed before it, so the bridge is ended here first.
        bridge.reset();
        CardFlow::TearDown();
    }
    // An origin is scheme, host and port, with no slash at the end.
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
    bool logged(const std::string& part) {
        std::lock_guard<std::mutex> l(logMutex);
        for (const auto& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ChromiumBridge, TheDemoPageRunsASaleToItsResultPageAndAnUnlistedOriginIsRefused) {
    shop.page("r", "<html><head><meta charset=\"GBK\"></head><body>支付结果</body></html>");
    Browser browser(dir.path() / "chromium");
    ASSERT_TRUE(browser.ok()) << "chromium started and its page attached over DevTools";

    // The demo page from briskohost's own origin: create, call, sell.
    ASSERT_TRUE(browser.Open(origin() + "/demo.html"));
    // The order is in GBK, while DevTools messages are UTF-8 JSON, so it is converted before going
    // into the script.
    const std::string caption = platform::GbkToUtf8(order({{3, "0"}, {6, shop.baseUrl() + "r?"}})).text;
    const std::string calls = browser.Eval(
        "document.getElementById('order').value = " + Browser::Quote(caption) + ";"
        "TellixControl.create(document.getElementById('control'), {caption: document.getElementById('order').value,"
        "                      webctl: 0})"
        "  .then(function (c) { window.ctl = c; return Promise.all([c.get('Caption'), c.get('webctl'),"
        "                                                          c.getdebugmsg()]); })"
        "  .then(function (r) { return JSON.stringify({caption: r[0] === document.getElementById('order').value,"
        "                                              methods: typeof window.ctl.dotrade, webctl: r[1]}); })",
        30s);
    // An "exception: ..." text is not a JSON object, so a failed script stops at the next check
    // with its message shown.
    const Json::Value seen = Parse(calls);
    ASSERT_TRUE(seen.isObject()) << calls << browser.lastError_;
    EXPECT_TRUE(seen["caption"].asBool()) << calls;
    EXPECT_EQ(seen["methods"].asString(), "function") << calls;
    // Only the start of the address is compared, as more may follow the result. The page gets
    // there by itself once the sale ends, hence the long limit.
    ASSERT_TRUE(browser.WaitFor("location.href.indexOf(" + Browser::Quote(shop.baseUrl() + "r?result=success") + ") === 0",
                                90s))
        << browser.Eval("location.href");
    EXPECT_TRUE(browser.WaitFor(platform::GbkToUtf8("document.body.innerText.indexOf('支付结果') >= 0").text, 10s))
        << "the GBK result page as the browser shows it";
    EXPECT_EQ(ofType(19).size(), 1u) << "one sale at the bank host";

    // The result page as the browser drew it, kept in the build folder.
    const Json::Value shot = browser.Call("Page.captureScreenshot");
    ASSERT_FALSE(shot["data"].asString().empty()) << browser.lastError_;
    const std::string png = Base64Decode(shot["data"].asString());
    std::ofstream(std::string(SUITE_TEST_DIR) + "/briskohost_chromium_result.png", std::ios::binary) << png;
    // A PNG file starts with the byte 0x89 and then these three letters.
    EXPECT_EQ(png.substr(1, 3), "PNG");

    // A page of an origin not listed: the handshake is refused, no socket opens.
    shop.page("other.html",
              "<html><head><script src=\"" + origin() + "/brisko.js\"></script></head><body><div id=\"c\"></div>"
              "</body></html>");
    ASSERT_TRUE(browser.Open(shop.baseUrl() + "other.html"));
    // WebSocket is wrapped before the control is created, so that an 'open' event on its socket is
    // noticed. The wrapper returns the real socket, which is what `new` then yields. The 200 ms
    // pause after the failure leaves time for a late 'open' to show.
    const std::string refused = browser.Eval(
        "new Promise(function (done) {"
        "  var opened = false, real = window.WebSocket;"
        "  window.WebSocket = function (url) { var s = new real(url);"
        "    s.addEventListener('open', function () { opened = true; }); return s; };"
        "  TellixControl.create(document.getElementById('c'), {caption: 'x'})"
        "    .then(function () { done('created'); })"
        "    .catch(function (e) { setTimeout(function () { done((opened ? 'opened ' : 'refused ') + e.message); },"
        "                                      200); });"
        "})",
        30s);
    // "created", "opened ..." and "exception: ..." all fail this prefix check.
    EXPECT_EQ(refused.rfind("refused ", 0), 0u) << refused;
    std::string o = shop.baseUrl();
    // baseUrl() ends in a slash, which the origin in the log line does not have.
    o.pop_back();
    // The log line ties the refusal to the origin list, not to some other failure to connect.
    EXPECT_TRUE(logged("\"" + o + "\" is not in AllowedOrigins"));
}

}  // namespace

// A page in the program's own web view drives the cashier control through
// the view's channel, with the same brisko.js as the user's browser.
#include "host/view_host.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/text.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/web_view.h"
#include "sim/portal_server.h"
#include "tests/card_flow_fixture.h"

namespace {

using namespace std::chrono_literals;
using brisko::test::CardFlow;

std::string WebFile(const char* name) {
    std::ifstream in(std::string(WEB_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A shop page: it creates the control for its order, reads the caption back
// and writes what it learnt into the page.
std::string ShopPage(const std::string& order) {
    return "<html><head><meta charset=\"GBK\"><script src=\"brisko.js\"></script></head><body>"
           "<div id=\"c\"></div><p id=\"log\"></p><script>"
           "function log(t) { document.getElementById('log').textContent += t + ' '; }"
           "var order = '" + order + "';"
           "TellixControl.create(document.getElementById('c'), {caption: order, webctl: 0})"
           "  .then(function (c) { log('创建'); return c.get('Caption'); })"
           "  .then(function (v) { log(v === order ? '订单相同' : '订单不同'); })"
           "  .catch(function (e) { log('失败 ' + e.message); });"
           "</script></body></html>";
}

struct ViewHostTest : CardFlow {
    sim::PortalServer shop;
    platform::ui::Dialog frame{nullptr};
    platform::ui::WebView view;
    std::vector<std::string> logLines;

    void SetUp() override {
        platform::ui::InitUi();
        CardFlow::SetUp();
        ASSERT_EQ(lib->reg(), 0);
        seedDayKeys();
        pad.setCard(sim::TestCard{});  // the simulator's own card: a credit card, read by type 204 too
        frame.SetTemplate("pay", platform::ui::WS_POPUP, platform::ui::Size{400, 300});
        frame.CreateModeless();
        view.Create("", platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, {0, 0, 400, 300}, &frame, 1001);
        shop.page("brisko.js", WebFile("brisko.js"), "text/javascript; charset=utf-8");
    }
    std::string origin(const sim::PortalServer& server) const {
        std::string o = server.baseUrl();
        o.pop_back();
        return o;
    }
    std::string orderFor(const char* type, const std::string& resultPage) {
        return order({{3, type}, {6, shop.baseUrl() + resultPage + "?"}});
    }
    bool pageShows(const std::string& gbk) { return view.DocumentText().find(gbk) != std::string::npos; }
};

TEST_F(ViewHostTest, APageRunsType204AndASaleAndTheViewFollowsToEachResultPage) {
    // The card's page, then the sale's page, then its result.
    shop.page("card.html", ShopPage(orderFor("204", "paid.html")));
    shop.page("paid.html", ShopPage(orderFor("0", "done.html")));
    shop.page("done.html", "<html><body>交易完成</body></html>");
    briskohost::ViewHost host(view, {"http://other.example", origin(shop)},
                              [this](const std::string& line) { logLines.push_back(line); });

    ASSERT_TRUE(view.Navigate(shop.baseUrl() + "card.html"));
    ASSERT_TRUE(platform::ui::PumpMessagesUntil([&] { return shop.countOf("done.html") == 1; }, 90s))
        << view.DocumentText();
    ASSERT_TRUE(platform::ui::PumpMessagesUntil([&] { return pageShows("交易完成"); }, 10s));
    EXPECT_EQ(view.LocationUrl().rfind(shop.baseUrl() + "done.html?result=success&order=ORD001", 0), 0u)
        << view.LocationUrl();

    // Each page's control answered it, and the first result carried the terminal's numbers.
    std::string cardResult;
    for (const auto& r : shop.requests())
        if (r.path == "/paid.html") cardResult = r.query;
    EXPECT_EQ(cardResult.rfind("result=success&", 0), 0u) << cardResult;
    EXPECT_EQ(ofType(19).size(), 1u) << "one sale at the bank host";
    EXPECT_EQ(shop.countOf("card.html"), 1u);
    EXPECT_EQ(shop.countOf("paid.html"), 1u);
}

TEST_F(ViewHostTest, APageOfAnotherOriginReachesNoControl) {
    sim::PortalServer other;
    other.page("brisko.js", WebFile("brisko.js"), "text/javascript; charset=utf-8");
    other.page("card.html", ShopPage(orderFor("204", "paid.html")));
    briskohost::ViewHost host(view, {origin(shop)}, [this](const std::string& line) { logLines.push_back(line); });
    ASSERT_TRUE(view.Navigate(other.baseUrl() + "card.html"));
    ASSERT_TRUE(platform::ui::PumpMessagesUntil([&] { return pageShows("失败"); }, 20s)) << view.DocumentText();
    EXPECT_FALSE(pageShows("创建"));
    ASSERT_FALSE(logLines.empty());
    EXPECT_NE(logLines[0].find("\"" + origin(other) + "\" is not allowed"), std::string::npos) << logLines[0];
    EXPECT_TRUE(pad.framesWith("1005").empty()) << "no card read started";
}

// A page that makes its control anew while the old one's about box is open
// gets its new control: the old one is not waited for on the box's own thread.
TEST_F(ViewHostTest, APageCreatingAgainWhileItsAboutBoxIsOpenGetsItsNewControl) {
    const std::string page =
        "<html><head><meta charset=\"GBK\"><script src=\"brisko.js\"></script></head><body>"
        "<div id=\"a\"></div><div id=\"b\"></div><p id=\"log\"></p><script>"
        "function log(t) { document.getElementById('log').textContent += t + ' '; }"
        "var order = '" + orderFor("204", "paid.html") + "';"
        "function again() {"
        "  TellixControl.create(document.getElementById('b'), {caption: order, webctl: 1})"
        "    .then(function () { log('再次创建'); }, function (e) { log('失败 ' + e.message); }); }"
        // The page makes its control again once the box is open (go.txt says so).
        "function whenOpen() {"
        "  fetch('go.txt').then(function (r) { return r.text(); })"
        "    .then(function (t) { if (t === 'go') again(); else setTimeout(whenOpen, 20); }); }"
        "TellixControl.create(document.getElementById('a'), {caption: order, webctl: 1})"
        "  .then(function (c) { c.AboutBox(); whenOpen(); })"
        "  .catch(function (e) { log('失败 ' + e.message); });"
        "</script></body></html>";
    shop.page("again.html", page);
    briskohost::ViewHost host(view, {origin(shop)}, [this](const std::string& line) { logLines.push_back(line); });
    bool boxShown = false, createdMeanwhile = false;
    auto previous = platform::ui::SetMessageBoxHook([&](const platform::ui::MessageBoxCall&) {
        boxShown = true;
        shop.page("go.txt", "go", "text/plain");
        createdMeanwhile = platform::ui::PumpMessagesUntil([&] { return pageShows("再次创建"); }, 20s);
        return platform::ui::IDOK;
    });
    ASSERT_TRUE(view.Navigate(shop.baseUrl() + "again.html"));
    const bool shown = platform::ui::PumpMessagesUntil([&] { return boxShown; }, 30s);
    platform::ui::SetMessageBoxHook(std::move(previous));
    ASSERT_TRUE(shown) << view.DocumentText();
    EXPECT_TRUE(createdMeanwhile) << view.DocumentText();
}

// A hostile page: while its control is held in a call (its about box) it sends
// a message past the size limit, then floods the channel with calls, broken
// and deeply nested JSON. Nothing crashes, the window's thread goes on, and the
// drops are logged, a line a second at most.
TEST_F(ViewHostTest, AFloodingPageIsDroppedWithALogLineASecondAndTheWindowGoesOn) {
    const std::string page =
        "<html><body><p id=\"log\"></p><script>"
        "function log(t) { document.getElementById('log').textContent += t + ' '; }"
        "new QWebChannel(qt.webChannelTransport, function (channel) {"
        "  var b = channel.objects.brisko;"
        "  b.send(JSON.stringify({op: 'create', clsid: 'TELLIX.tellixCtrl.1', caption: '" +
        orderFor("204", "paid.html") + "', webctl: '1'}));"
        "  b.send(JSON.stringify({op: 'call', seq: 1, name: 'AboutBox', kind: 'method', args: []}));"
        "  function flood() {"
        "    b.send(new Array(300 * 1024).join('x'));"
        "    setTimeout(function () {"
        "      var deep = new Array(5000).join('[');"
        "      for (var i = 0; i < 3000; ++i) b.send(i % 3 == 0 ? deep : i % 3 == 1 ? '{\"op\":' :"
        "          JSON.stringify({op: 'call', seq: i, name: 'Caption', kind: 'get', args: []}));"
        "      log('flooded');"
        "    }, 1100); }"
        "  function whenOpen() {"
        "    fetch('go.txt').then(function (r) { return r.text(); })"
        "      .then(function (t) { if (t === 'go') flood(); else setTimeout(whenOpen, 20); }); }"
        "  whenOpen();"
        "});"
        "</script></body></html>";
    shop.page("flood.html", page);
    // The host logs on the window's thread and each control's own.
    std::mutex linesLock;
    std::vector<std::string> lines;
    briskohost::ViewHost host(view, {origin(shop)}, [&](const std::string& line) {
        std::lock_guard<std::mutex> hold(linesLock);
        lines.push_back(line);
    });
    auto count = [&](const char* prefix, const char* why) {
        std::lock_guard<std::mutex> hold(linesLock);
        int n = 0;
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0 && l.find(why) != std::string::npos;
        return n;
    };
    auto dropped = [&](const char* why) { return count("page's message dropped: ", why); };
    bool boxShown = false, flooded = false;
    const auto start = std::chrono::steady_clock::now();
    auto previous = platform::ui::SetMessageBoxHook([&](const platform::ui::MessageBoxCall&) {
        boxShown = true;
        shop.page("go.txt", "go", "text/plain");
        flooded = platform::ui::PumpMessagesUntil(
            [&] { return pageShows("flooded") && dropped("faster than the control answers") > 0; }, 30s);
        return platform::ui::IDOK;
    });
    ASSERT_TRUE(view.Navigate(shop.baseUrl() + "flood.html"));
    const bool shown = platform::ui::PumpMessagesUntil([&] { return boxShown; }, 30s);
    platform::ui::SetMessageBoxHook(std::move(previous));
    ASSERT_TRUE(shown) << view.DocumentText();
    EXPECT_TRUE(flooded) << view.DocumentText();
    EXPECT_EQ(dropped("larger than 256 KiB"), 1);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LE(dropped(""), seconds.count() + 1) << "a line a second at most";
    // Once the box is closed the control refuses what it holds, also a line a second.
    EXPECT_TRUE(platform::ui::PumpMessagesUntil([&] { return count("page message refused: ", "") > 0; }, 10s));
    platform::ui::PumpMessagesUntil([] { return false; }, 300ms);
    const auto all = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LE(count("page message refused: ", ""), all.count() + 1) << "a line a second at most";
}

// The host goes while its control's about box is open (the window that holds
// the view closes from inside the box's run): the control, still in its call,
// is not waited for on the thread the box waits for. Once the box is answered
// the control closes and its thread is joined here. A plain join held the
// program for good.
TEST_F(ViewHostTest, AHostDestroyedWhileItsControlsAboutBoxIsOpenLetsItsControlGoAfterTheBox) {
    const std::string page =
        "<html><head><meta charset=\"GBK\"><script src=\"brisko.js\"></script></head><body>"
        "<div id=\"a\"></div><script>"
        "TellixControl.create(document.getElementById('a'), {caption: '" + orderFor("204", "paid.html") +
        "', webctl: 1}).then(function (c) { c.AboutBox(); });"
        "</script></body></html>";
    shop.page("about.html", page);
    // Held by the host and by its control's session: back to one once both are gone.
    auto holders = std::make_shared<int>(0);
    std::optional<briskohost::ViewHost> host;
    host.emplace(view, std::vector<std::string>{origin(shop)}, [holders](const std::string&) {});
    std::mutex m;
    std::condition_variable cv;
    bool destroyed = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (cv.wait_for(lock, 30s, [&] { return destroyed; })) return;
        ADD_FAILURE() << "the host's end and its control's about box wait for each other";
        std::_Exit(1);
    });
    bool boxShown = false;
    long heldWhileOpen = 0;
    auto previous = platform::ui::SetMessageBoxHook([&](const platform::ui::MessageBoxCall&) {
        boxShown = true;
        host.reset();
        heldWhileOpen = holders.use_count();
        {
            std::lock_guard<std::mutex> lock(m);
            destroyed = true;
        }
        cv.notify_one();
        return platform::ui::IDOK;
    });
    ASSERT_TRUE(view.Navigate(shop.baseUrl() + "about.html"));
    const bool shown = platform::ui::PumpMessagesUntil([&] { return boxShown; }, 30s);
    platform::ui::SetMessageBoxHook(std::move(previous));
    {
        std::lock_guard<std::mutex> lock(m);
        destroyed = true;  // without a box there is nothing to wait for
    }
    cv.notify_one();
    watchdog.join();
    ASSERT_TRUE(shown) << view.DocumentText();
    EXPECT_EQ(heldWhileOpen, 2) << "the control in its call is still there";
    EXPECT_TRUE(platform::ui::PumpMessagesUntil([&] { return holders.use_count() == 1; }, 20s))
        << "the control closed after the box and its thread was joined";
}

}  // namespace

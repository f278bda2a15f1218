#include "host/bridge.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>

#include "hostlink/host_link.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "page_json.h"
#include "tests/library_fixture.h"

namespace {

using namespace std::chrono_literals;
using brisko::test::LibFixture;

constexpr const char* kShop = "http://shop.example:8080";

using briskohost::test::Compact;
using briskohost::test::Parse;

// brisko.so registered in the test's registry; the bridge finds it there.
struct BridgeFixture : LibFixture {
    std::vector<std::string> logLines;
    std::mutex logMutex;
    std::unique_ptr<briskohost::Bridge> bridge;

    void SetUp() override {
        platform::ui::InitUi();  // the control draws through the layer's application object
        LibFixture::SetUp();
        ASSERT_EQ(lib->reg(), 0);
    }
    void TearDown() override {
        bridge.reset();
        LibFixture::TearDown();
    }
    void start(std::vector<std::string> origins) {
        briskohost::Settings s;
        s.port = 0;
        s.allowedOrigins = std::move(origins);
        bridge = std::make_unique<briskohost::Bridge>(s, WEB_DIR, [this](const std::string& line) {
            std::lock_guard<std::mutex> l(logMutex);
            logLines.push_back(line);
        });
        ASSERT_TRUE(bridge->Start()) << bridge->error();
    }
    bool logged(const std::string& part) {
        std::lock_guard<std::mutex> l(logMutex);
        for (const auto& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // The next message of that op, skipping others; null when none came in time.
    static Json::Value next(platform::net::WebSocketClient& page, const std::string& op, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        std::string text;
        while (std::chrono::steady_clock::now() < until) {
            if (!page.NextText(text, 100ms)) continue;
            Json::Value v = Parse(text);
            if (v["op"].asString() == op) return v;
        }
        return Json::Value();
    }
    static void send(platform::net::WebSocketClient& page, Json::Value v) { ASSERT_TRUE(page.SendText(Compact(v))); }
    // A page's texts are UTF-8; the control's are GBK.
    static std::string utf8(const std::string& gbk) { return platform::GbkToUtf8(gbk).text; }
    Json::Value createMessage(const std::string& clsid, const std::string& caption) {
        Json::Value m;
        m["op"] = "create";
        m["clsid"] = clsid;
        m["caption"] = utf8(caption);
        m["webctl"] = 0;  // 1 leaves the start to the page's dotrade
        return m;
    }
};

TEST_F(BridgeFixture, AllowedOriginRunsType204ToTheNavigation) {
    plugPad();
    seedDayKeys();
    start({"http://other.example", kShop});
    platform::net::WebSocketClient page;
    ASSERT_TRUE(page.Connect(bridge->port(), "/", kShop, 10s));
    send(page, createMessage("TELLIX.tellixCtrl.1", order({{3, "204"}})));
    const Json::Value created = next(page, "created", 20s);
    ASSERT_EQ(created["hr"].asInt(), 0) << Compact(created);
    EXPECT_TRUE(created["dispatch"].isArray() || created["dispatch"].isObject());

    // Calls by name and by dispid answer while the trade runs.
    Json::Value call;
    call["op"] = "call";
    call["seq"] = 7;
    call["name"] = "Caption";
    call["kind"] = "get";
    send(page, call);
    Json::Value answer = next(page, "result", 20s);
    EXPECT_EQ(answer["seq"].asInt(), 7);
    EXPECT_EQ(answer["hr"].asInt(), 0);
    EXPECT_EQ(answer["value"].asString(), utf8(order({{3, "204"}})));
    call.removeMember("name");
    call["dispid"] = 6;  // webctl
    send(page, call);
    answer = next(page, "result", 20s);
    EXPECT_EQ(answer["value"].asString(), "0");

    const Json::Value nav = next(page, "navigate", 60s);
    ASSERT_FALSE(nav.isNull()) << "no navigation after " << page.binaryCount() << " pictures";
    EXPECT_EQ(nav["url"].asString().rfind("http://shop/r?result=success&order=ORD001", 0), 0u) << nav["url"];
    EXPECT_EQ(nav["flags"].asInt(), 12);
    EXPECT_GE(page.binaryCount(), 1u);
    EXPECT_EQ(page.lastBinary().size(), std::size_t{TELLIX_WIDTH * TELLIX_HEIGHT * 4});

    Json::Value close;
    close["op"] = "close";
    send(page, close);
    for (int i = 0; i < 500 && !page.closed(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(page.closed());
}

TEST_F(BridgeFixture, OtherOriginsAndAnEmptyListReachNoControl) {
    plugPad();
    seedDayKeys();
    struct Case {
        std::vector<std::string> allowed;
        std::string origin;
        std::string logPart;
    } cases[] = {
        {{}, kShop, "AllowedOrigins is empty"},
        {{kShop}, "http://evil.example", "\"http://evil.example\" is not in AllowedOrigins"},
        {{kShop}, "", "\"\" is not in AllowedOrigins"},
        {{kShop}, "http://shop.example:8081", "is not in AllowedOrigins"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        bridge.reset();
        start(c.allowed);
        platform::net::WebSocketClient page;
        page.Connect(bridge->port(), "/", c.origin, 10s);
        page.SendText(Compact(createMessage("TELLIX.tellixCtrl.1", order({{3, "204"}}))));
        std::string text;
        EXPECT_FALSE(page.NextText(text, 1s)) << text;
        EXPECT_TRUE(page.closed());
        EXPECT_EQ(page.binaryCount(), 0u);
        EXPECT_TRUE(logged(c.logPart));
    }
    EXPECT_TRUE(pad.framesWith("1005").empty()) << "no card read started";
}

TEST_F(BridgeFixture, UnknownClassesAreRefusedAndTheScriptIsServed) {
    start({kShop});
    struct Case {
        const char* clsid;
        const char* error;
    } cases[] = {
        {"NOT.Registered.1", "class not registered"},
        {"{00000000-0000-0000-0000-000000000001}", "class not registered"},
        {"..\\..\\x", "class not registered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clsid);
        platform::net::WebSocketClient page;
        ASSERT_TRUE(page.Connect(bridge->port(), "/", kShop, 10s));
        send(page, createMessage(c.clsid, ""));
        const Json::Value created = next(page, "created", 10s);
        EXPECT_NE(created["hr"].asInt(), 0);
        EXPECT_EQ(created["error"].asString(), c.error);
    }
    std::string body;
    EXPECT_EQ(platform::net::HttpGet(bridge->port(), "/brisko.js", body, 5s), 200);
    EXPECT_NE(body.find("TellixControl"), std::string::npos);
    EXPECT_EQ(platform::net::HttpGet(bridge->port(), "/demo.html", body, 5s), 200);
    EXPECT_EQ(platform::net::HttpGet(bridge->port(), "/briskohost.xml", body, 5s), 404);
}

// Messages of the wrong shape get an error answer; the connection, the
// control and the process go on.
TEST_F(BridgeFixture, MessagesOfTheWrongShapeAreAnsweredAndTheSessionGoesOn) {
    start({kShop});
    platform::net::WebSocketClient page;
    ASSERT_TRUE(page.Connect(bridge->port(), "/", kShop, 10s));
    const std::string deep = "{\"op\":\"call\",\"args\":" + std::string(1000, '[') + std::string(1000, ']') + "}";
    const struct {
        std::string text;
        const char* op;  // the answer's
    } before[] = {
        {R"({"op":{}})", "error"},
        {R"({"op":["create"]})", "error"},
        {"not json", "error"},
        {"[1,2]", "error"},
        {std::string(1000, '['), "error"},
        {deep, "error"},
        {R"({"op":"create","clsid":{}})", "created"},
        {R"({"op":"create","clsid":"TELLIX.tellixCtrl.1","caption":[1]})", "created"},
    };
    for (const auto& c : before) {
        SCOPED_TRACE(c.text.substr(0, 60));
        ASSERT_TRUE(page.SendText(c.text));
        const Json::Value v = next(page, c.op, 10s);
        ASSERT_FALSE(v.isNull());
        EXPECT_FALSE(v["error"].asString().empty());
    }
    Json::Value create = createMessage("TELLIX.tellixCtrl.1", order({{3, "204"}}));
    create["webctl"] = "1";  // nothing starts before the page's dotrade
    send(page, create);
    ASSERT_EQ(next(page, "created", 20s)["hr"].asInt(), 0);
    const char* calls[] = {
        R"({"op":"call","seq":1,"dispid":"x"})",
        R"({"op":"call","seq":2,"dispid":1e300})",
        R"({"op":"call","seq":3,"dispid":2147483648})",
        R"({"op":"call","seq":4,"dispid":1.5})",
        R"({"op":"call","seq":5,"name":{}})",
        R"({"op":"call","seq":6,"name":"Caption","args":{}})",
        R"({"op":"call","seq":7,"name":"Caption","args":[{}]})",
        R"({"op":"call","seq":8,"name":"Caption","kind":7})",
        R"({"op":"call","seq":"9","name":"Caption"})",
        R"({"op":"call","seq":1e300,"name":"Caption"})",
    };
    for (const char* c : calls) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(page.SendText(c));
        const Json::Value v = next(page, "result", 10s);
        ASSERT_FALSE(v.isNull());
        EXPECT_EQ(v["hr"].asInt(), -1);
        EXPECT_FALSE(v["error"].asString().empty());
    }
    ASSERT_TRUE(page.SendText(R"({"op":"call","seq":11,"name":"Caption","kind":"get"})"));
    const Json::Value answer = next(page, "result", 10s);
    EXPECT_EQ(answer["seq"].asInt(), 11);
    EXPECT_EQ(answer["value"].asString(), utf8(order({{3, "204"}})));
    EXPECT_FALSE(page.closed());
}

TEST_F(BridgeFixture, AnOversizeMessageClosesItsPageOnly) {
    start({kShop});
    platform::net::WebSocketClient big;
    ASSERT_TRUE(big.Connect(bridge->port(), "/", kShop, 10s));
    ASSERT_TRUE(big.SendText(R"({"op":"create","clsid":")" + std::string(300 * 1024, 'A') + "\"}"));
    for (int i = 0; i < 500 && !big.closed(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(big.closeCode(), 1009);
    platform::net::WebSocketClient page;
    ASSERT_TRUE(page.Connect(bridge->port(), "/", kShop, 10s));
    send(page, createMessage("NOT.Registered.1", ""));
    EXPECT_EQ(next(page, "created", 10s)["error"].asString(), "class not registered");
}

// A page that leaves while its control still waits (here in its about box)
// holds no other page: the next one is served while the box is open.
TEST_F(BridgeFixture, APageLeavingWhileItsControlWaitsHoldsNoOtherPage) {
    start({kShop});
    platform::net::WebSocketClient first, second;
    ASSERT_TRUE(first.Connect(bridge->port(), "/", kShop, 10s));
    Json::Value create = createMessage("TELLIX.tellixCtrl.1", order({{3, "204"}}));
    create["webctl"] = "1";  // nothing starts before the page's dotrade
    send(first, create);
    ASSERT_EQ(next(first, "created", 20s)["hr"].asInt(), 0);
    bool boxShown = false;
    Json::Value created;
    // The box's run on this thread: the first page goes and a second comes meanwhile.
    auto previous = platform::ui::SetMessageBoxHook([&](const platform::ui::MessageBoxCall&) {
        boxShown = true;
        first.Close();
        for (int i = 0; i < 500 && !first.closed(); ++i) std::this_thread::sleep_for(10ms);
        if (second.Connect(bridge->port(), "/", kShop, 5s)) {
            send(second, createMessage("NOT.Registered.1", ""));
            created = next(second, "created", 5s);
        }
        return platform::ui::IDOK;
    });
    ASSERT_TRUE(first.SendText(R"({"op":"call","seq":1,"name":"AboutBox"})"));
    const bool shown = platform::ui::PumpMessagesUntil([&] { return boxShown; }, 20s);
    platform::ui::SetMessageBoxHook(std::move(previous));
    ASSERT_TRUE(shown);
    EXPECT_EQ(created["error"].asString(), "class not registered");
}

TEST(BridgeSettingsTest, ReadsPortAndOriginsWithDefaults) {
    testkit::TempDir dir{"briskohost_settings"};
    EXPECT_EQ(briskohost::ReadSettings(dir.path()).port, briskohost::kDefaultPort);
    EXPECT_TRUE(briskohost::ReadSettings(dir.path()).allowedOrigins.empty());
    struct Case {
        const char* port;
        const char* origins;
        std::uint16_t wantPort;
        std::vector<std::string> want;
    } cases[] = {
        {"18080", "http://a.example, https://b.example:8443/;http://c", 18080,
         {"http://a.example", "https://b.example:8443", "http://c"}},
        {"0", "", briskohost::kDefaultPort, {}},
        {"70000", "  http://a  ", briskohost::kDefaultPort, {"http://a"}},
        {"80x", "", briskohost::kDefaultPort, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        std::ofstream(dir.path() / "briskohost.xml")
            << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n<Port>" << c.port << "</Port>\n<AllowedOrigins>"
            << c.origins << "</AllowedOrigins>\n</Info>\n";
        const auto s = briskohost::ReadSettings(dir.path());
        EXPECT_EQ(s.port, c.wantPort);
        EXPECT_EQ(s.allowedOrigins, c.want);
    }
}

}  // namespace

namespace {

TEST(BriskoDemoSetupTest, TheStoreItWritesKeysIntoIsOwnerOnly) {
    testkit::TempDir dir{"brisko_demo_setup"};
    testkit::ScopedEnv registry("SUITE_REGISTRY_ROOT", (dir.path() / "reg").string());
    std::filesystem::copy_file(BRISKO_SO, dir.path() / "brisko.so");
    int code = -1;
    platform::Process setup;
    ASSERT_EQ(setup.Start(BRISKO_DEMO_SETUP, {dir.str(), "HostEnvelopeKey=" + std::string(32, '0')}),
              platform::ProcessError::Ok);
    ASSERT_EQ(setup.Wait(30s, &code), platform::ProcessError::Ok);
    ASSERT_EQ(code, 0);
    const auto mask = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "brisko.sqlite"));
    // The store and whichever of its journal, log and index files it left.
    for (const char* file : {"brisko.sqlite", "brisko.sqlite-journal", "brisko.sqlite-wal", "brisko.sqlite-shm"}) {
        SCOPED_TRACE(file);
        if (!std::filesystem::exists(dir.path() / file)) continue;
        EXPECT_EQ(std::filesystem::status(dir.path() / file).permissions() & mask, std::filesystem::perms::none);
    }
}

TEST(BriskohostProgramTest, InstallWritesTheAutostartEntryAndASecondInstanceLeaves) {
    testkit::TempDir dir{"briskohost_program"};
    std::filesystem::create_directories(dir.path() / "run");
    std::filesystem::permissions(dir.path() / "run", std::filesystem::perms::owner_all);
    testkit::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
    testkit::ScopedEnv run("XDG_RUNTIME_DIR", (dir.path() / "run").string());
    int code = -1;
    platform::Process install;
    ASSERT_EQ(install.Start(BRISKOHOST, {"--install"}), platform::ProcessError::Ok);
    ASSERT_EQ(install.Wait(30s, &code), platform::ProcessError::Ok);
    EXPECT_EQ(code, 0);
    std::ifstream in(dir.path() / "config" / "autostart" / "briskohost.desktop");
    const std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(entry.find("Exec=\"" + (std::filesystem::path(BRISKOHOST).parent_path() / "briskohost").string()),
              std::string::npos)
        << entry;

    // The running one holds the name: another start leaves at once, listening on nothing.
    platform::NamedMutex first("briskohost");
    ASSERT_TRUE(first.valid());
    ASSERT_EQ(first.Wait(0ms), platform::WaitResult::Signaled);
    platform::Process second;
    ASSERT_EQ(second.Start(BRISKOHOST, {}), platform::ProcessError::Ok);
    ASSERT_EQ(second.Wait(30s, &code), platform::ProcessError::Ok);
    EXPECT_EQ(code, 0);
}

}  // namespace

TEST_F(BridgeFixture, APlainSaleFromThePageRunsToItsResult) {
    sim::TestCard card;
    card.track2 = "6217005544332211009=28011010000045600";
    card.pin = "591827";
    pad.setCard(card);
    plugPad();
    seed(brisko::kHostEnvelopeKeyParam, std::string(32, '0'));
    start({kShop});
    platform::net::WebSocketClient page;
    ASSERT_TRUE(page.Connect(bridge->port(), "/", kShop, 10s));
    send(page, createMessage("TELLIX.tellixCtrl.1", order({{3, "0"}})));
    ASSERT_EQ(next(page, "created", 20s)["hr"].asInt(), 0);
    const Json::Value nav = next(page, "navigate", 90s);
    ASSERT_FALSE(nav.isNull());
    EXPECT_EQ(nav["url"].asString(), "http://shop/r?result=success&order=ORD001");
    int sales = 0;
    std::string printStatus;
    for (const auto& r : host.requests()) {
        if (r.type == 19) {
            ++sales;
            EXPECT_EQ(r.macValid, true);
            EXPECT_EQ(r.pin, card.pin);
        }
        if (r.type == 18) printStatus = r.message.substr(134, 4);
    }
    EXPECT_EQ(sales, 1);
    EXPECT_EQ(printStatus, "0000");
    EXPECT_EQ(pad.printed().size(), 1u);
}

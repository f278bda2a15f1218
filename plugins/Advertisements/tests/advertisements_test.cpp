// The advertisement library through the test host: the form by window type,
// the rotation driven by its timer messages, and the clicks.

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "plughost/action_reports.h"
#include "plughost/plug_host.h"
#include "plughost/recording_opener.h"
#include "sim/frontend_server.h"
#include "testkit/screen_shots.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

using PfnSetWindType = int (*)(const char*, const char*);
using PfnShowAdvertForm = std::uint64_t (*)(std::uint64_t, HostContext*, int, int, int, int);

// Solid pictures, told apart by their colour in a rendering.
const struct {
    const char* name;
    std::uint32_t rgb;
} kPictures[] = {{"a.png", 0xD02020}, {"b.png", 0x20B040}, {"c.png", 0x2040D0},
                 {"ggindex1.png", 0x808080}, {"ggindex_small1.png", 0x404040}, {"s.png", 0xE0C020}};

struct Adverts : ::testing::Test {
    sim::FrontEndServer fe;
    PlugHost host{SUITE_BIN_DIR "/Advertisements.so"};
    RecordingOpener opener{host.programDir()};
    Window* window = nullptr;

    void SetUp() override {
        HostContext& c = host.context();
        c.m_strAppDir = host.programDir().string() + "/";
        c.m_strUrl = fe.url();
        c.m_strUserId = "cashier 01";
        c.m_strPassword = "pw\"2";
        const fs::path image = host.programDir() / "image";
        fs::create_directories(image);
        for (const auto& p : kPictures) testkit::GradientPicture(60, 40, p.rgb, p.rgb).SavePng(image / p.name);
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
        CClientDb db;
        ASSERT_TRUE(db.Open((host.programDir() / "client.db").string()));
        ASSERT_EQ(sqlite3_exec(db.handle(), "insert into UrlInfo values(46,'https://svc.test/centre')", nullptr,
                               nullptr, nullptr),
                  0);
    }
    void WriteList(const std::string& entries) {
        std::ofstream(host.programDir() / "advertiseList.xml") << "<list>" << entries << "</list>";
    }
    static std::string Entry(int timer, int next, const char* type, const char* image, const char* url) {
        return "<string timer=\"" + std::to_string(timer) + "\" loitering=\"60000\" next_timer=\"" +
               std::to_string(next) + "\" type=\"" + type + "\" imageName=\"" + image + "\" url=\"" + url + "\"/>";
    }
    void Open(const char* key, const char* value, bool large) {
        ASSERT_TRUE(host.Load("Advertisements.dll"));
        ASSERT_TRUE(host.module().Bind("SetWindType"));
        ASSERT_TRUE(host.module().Bind("ShowAdvertForm"));
        host.module().Get<PfnSetWindType>("SetWindType")(key, value);
        const auto rect = large ? Rect{13, 13, 490, 284} : Rect{3, 290, 618, 408};
        window = FromHandle(host.module().Get<PfnShowAdvertForm>("ShowAdvertForm")(
            host.hostWindow(), &host.context(), rect.left, rect.top, rect.Width(), rect.Height()));
        ASSERT_NE(window, nullptr);
    }
    // The picture shown, by the colour in the middle of the window.
    std::string Shown() {
        const Image shot = platform::ui::testing::Render(window->GetSafeHwnd());
        const ColorRef c = shot.GetPixel(shot.GetWidth() / 2, shot.GetHeight() / 2);
        const std::uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        for (const auto& p : kPictures)
            if (p.rgb == rgb) return p.name;
        return "?";
    }
    void Tick(int id) { window->SendMessage(WM_TIMER, static_cast<WParam>(id), 0); }
    std::vector<std::string> Labels(std::size_t atLeast) { return ReportedActions(fe, atLeast); }
};

TEST_F(Adverts, TheLargeFormRotatesAlongItsChain) {
    WriteList(Entry(1, 2, "b", "a.png", "https://a.test/") + Entry(5, 5, "s", "s.png", "") +
              Entry(2, 3, "b", "b.png", "https://b.test/") + Entry(3, 1, "b", "c.png", "https://c.test/"));
    Open("WINDOW_SIZE", "BIG", true);
    std::vector<std::string> shown{Shown()};
    for (int id : {1, 2, 3, 5, 1}) {
        Tick(id);
        shown.push_back(Shown());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"a.png", "b.png", "c.png", "a.png", "a.png", "b.png"}));
}

TEST_F(Adverts, ASmallFormIgnoresLargeEntriesAndAnyOtherKeyGivesIt) {
    WriteList(Entry(1, 1, "b", "a.png", "https://a.test/"));
    Open("SIZE", "BIG", false);
    EXPECT_EQ(Shown(), "ggindex_small1.png");
    Tick(1);
    EXPECT_EQ(Shown(), "ggindex_small1.png");
}

TEST_F(Adverts, WithoutAListTheDefaultPictureStays) {
    Open("WINDOW_SIZE", "BIG", true);
    EXPECT_EQ(Shown(), "ggindex1.png");
}

TEST_F(Adverts, AClickReportsAndOpensOnlyWebAddresses) {
    WriteList(Entry(1, 2, "b", "a.png", "https://a.test/p?x=1&amp;&amp;y=2") + Entry(2, 1, "b", "b.png", "file:///etc/passwd"));
    Open("WINDOW_SIZE", "BIG", true);
    platform::ui::testing::Click(window->GetSafeHwnd(), {20, 20});
    EXPECT_EQ(opener.Opened(1), std::vector<std::string>{"https://a.test/p?x=1&&y=2"});
    opener.Clear();
    Tick(1);
    platform::ui::testing::Click(window->GetSafeHwnd(), {20, 20});
    EXPECT_EQ(Labels(2), (std::vector<std::string>{"首页-底部广告", "首页-底部广告"}));
    PumpMessagesFor(std::chrono::milliseconds(150));
    EXPECT_TRUE(opener.Opened(0).empty());
}

TEST_F(Adverts, AFunctionJumpOpensTheSignedInPortalPrivately) {
    std::ofstream(host.programDir() / "loginftk.html")
        << R"(<form><input name="u" value=""><input name="p" value=""><input name="t" value="old"></form>)";
    WriteList(Entry(0, 0, "b", "a.png", "https://portal.test/functionJump?to=1"));
    for (bool card : {false, true}) {
        SCOPED_TRACE(card);
        host.context().m_strCardPhone = card ? "13800000000" : "";
        opener.Clear();
        if (!window) Open("WINDOW_SIZE", "BIG", true);
        platform::ui::testing::Click(window->GetSafeHwnd(), {20, 20});
        const auto opened = opener.Opened(1);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].find("functionJump"), std::string::npos);
        const fs::path page = RecordingOpener::LocalPath(opened[0]);
        struct stat st {};
        ASSERT_EQ(stat(page.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::ifstream in(page);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, std::string(R"(<form><input name="u" value="cashier 01"><input name="p" value="pw&quot;2"><input name="t" value=")") +
                            (card ? "" : "https://svc.test/centre") + R"("></form>)");
    }
}

}  // namespace

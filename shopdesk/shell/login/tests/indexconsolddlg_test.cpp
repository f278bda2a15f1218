#include "shell/indexconsolddlg.h"

#include <gtest/gtest.h>

#include "login_fixture.h"
#include "platform/event.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "shell/login_seams.h"
#include "sim/stub_txncore.h"
#include "base/url_opener.h"
#include "stubs/panel_stubs.h"
#include "test_start_window.h"
#include "platform/ui/testing.h"
#include "testkit/screen_shots.h"

namespace ui = platform::ui;
using namespace login_test;
using namespace std::chrono_literals;

namespace {

// A program directory with the stand-in payment core and a bound workstation;
// message boxes are recorded and answered.
struct PageTest : ::testing::Test {
    sim::FrontEndServer fe;
    std::unique_ptr<ProgramDir> p;
    std::unique_ptr<sim::StubTxnCore> stub;
    platform::Module core;
    platform::Event terminalEvent{platform::Event::Reset::Manual, true};
    std::vector<std::string> boxes;
    int bindings = 0;

    void SetUp() override { Prepare(ConfigXml()); }
    void Prepare(const std::string& configXml) {
        p = std::make_unique<ProgramDir>(fe.url());
        p->dir.write("config.xml", configXml);
        p->Param({{"CYTerminal", ""}});
        stub = std::make_unique<sim::StubTxnCore>(p->dir.path());
        ASSERT_EQ(core.Load(p->dir.path() / "txncore.so"), platform::ModuleError::Ok);
        g_hTxnCore = &core;
        g_hTerminalEvent = &terminalEvent;
        auto& seams = GetLoginSeams();
        seams.isBound = [] { return true; };
        seams.runBinding = [this](const std::string&, const std::string&, bool) {
            ++bindings;
            return BindOutcome{};
        };
        ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            boxes.push_back(c.text);
            return ui::IDYES;
        });
    }
    void TearDown() override {
        ui::SetMessageBoxHook(nullptr);
        GetLoginSeams() = LoginSeams{};
        g_hTxnCore = nullptr;
        g_hTerminalEvent = nullptr;
    }
    static void Type(CIndexconsolddlg& page, int id, const std::string& text) {
        page.GetDlgItem(id)->SetWindowText(text);
    }
    void Press(TestStartWindow& start) {
        start.page.SendMessage(ui::WM_COMMAND, CIndexconsolddlg::kLogin);
        ASSERT_TRUE(start.page.WaitForExchange(20s));
    }
    void Paint(TestStartWindow& start) {
        start.page.Invalidate();
        start.page.UpdateWindow();
        ui::PumpMessages();
    }
};

}  // namespace

TEST_F(PageTest, IsAChildPageOfTheStartWindow) {
    TestStartWindow start;
    ASSERT_TRUE(start.CreateModeless());
    ASSERT_TRUE(start.page.IsWindow());
    EXPECT_EQ(start.page.GetParent(), &start);
    EXPECT_TRUE(start.page.GetStyle() & ui::WS_CHILD);
    EXPECT_TRUE(start.page.IsWindowVisible());
    EXPECT_EQ(g_pStartWnd, static_cast<IStartWindow*>(&start));
    // Enter and Escape reach the page as OK and Cancel, and leave it open.
    start.page.SendMessage(ui::WM_COMMAND, ui::IDOK);
    start.page.SendMessage(ui::WM_COMMAND, ui::IDCANCEL);
    EXPECT_TRUE(start.page.IsWindowVisible());
    // A verified workstation shows no code controls.
    EXPECT_FALSE(start.page.GetDlgItem(CIndexconsolddlg::kCode)->IsWindowVisible());
    start.DestroyWindow();
}

TEST_F(PageTest, LoginFromTheButtonSignsInAndClosesTheStartWindow) {
    TestStartWindow start;
    ASSERT_TRUE(start.CreateModeless());
    Type(start.page, CIndexconsolddlg::kUser, "operator1");
    Type(start.page, CIndexconsolddlg::kPassword, sim::DemoAccount::kPassword);
    Press(start);
    ASSERT_TRUE(start.page.LastResult());
    EXPECT_EQ(start.page.LastResult()->end, LoginEnd::SignedIn);
    EXPECT_EQ(start.loginPending.load(), 0);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
    EXPECT_EQ(stub->Calls("checkPosBusiness").size(), 1u);
    EXPECT_EQ(stub->Calls("StartLitAliv").size(), 1u);
    EXPECT_TRUE(terminalEvent.IsSet());
    EXPECT_TRUE(start.page.GetDlgItem(CIndexconsolddlg::kLogin)->IsWindowEnabled());
    start.DestroyWindow();
}

TEST_F(PageTest, ASecondPressAfterAnEndedExchangeStartsTheNextAtOnce) {
    TestStartWindow start;
    ASSERT_TRUE(start.CreateModeless());
    Type(start.page, CIndexconsolddlg::kUser, "operator1");
    Type(start.page, CIndexconsolddlg::kPassword, "wrong");
    start.page.SendMessage(ui::WM_COMMAND, CIndexconsolddlg::kLogin);
    // A press while the exchange runs starts nothing.
    start.page.SendMessage(ui::WM_COMMAND, CIndexconsolddlg::kLogin);
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !start.page.ExchangeRunning(); }, 20s));
    EXPECT_EQ(fe.requestCount(), 1u);
    // The ended worker's thread is still to be joined: the next press must not wait for it.
    const auto t0 = std::chrono::steady_clock::now();
    start.page.SendMessage(ui::WM_COMMAND, CIndexconsolddlg::kLogin);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    ASSERT_TRUE(start.page.WaitForExchange(20s));
    EXPECT_EQ(start.page.WrongPasswords(), 2);
    start.DestroyWindow();
}

TEST_F(PageTest, RefusalsShowRetMessageAndTwoWrongPasswordsAskForTheCode) {
    TestStartWindow start;
    ASSERT_TRUE(start.CreateModeless());
    Type(start.page, CIndexconsolddlg::kUser, "operator1");
    Type(start.page, CIndexconsolddlg::kPassword, "wrong");
    Press(start);
    EXPECT_EQ(boxes, (std::vector<std::string>{"密码错误,请重新输入"}));
    EXPECT_FALSE(start.page.CodeNeeded());
    Press(start);
    EXPECT_EQ(start.page.WrongPasswords(), 2);
    EXPECT_TRUE(start.page.CodeNeeded());
    EXPECT_TRUE(start.page.GetDlgItem(CIndexconsolddlg::kCode)->IsWindowVisible());
    EXPECT_EQ(stub->Calls("checkPosBusiness").size(), 1u);  // only before the first press
    Paint(start);
    ASSERT_TRUE(start.page.CodeReady());
    EXPECT_TRUE(fs::exists(p->dir.path() / "image/0.bmp"));
    // A wrong code sends nothing and makes a new one; the right one lets the login go.
    boxes.clear();
    fe.clearRequests();
    Type(start.page, CIndexconsolddlg::kCode, "????");
    start.page.SendMessage(ui::WM_COMMAND, CIndexconsolddlg::kLogin);
    EXPECT_EQ(boxes, (std::vector<std::string>{"验证码有误，请输入正确的验证码！"}));
    EXPECT_EQ(start.page.GetDlgItem(CIndexconsolddlg::kCode)->GetWindowText(), "");
    EXPECT_EQ(fe.requestCount(), 0u);
    Type(start.page, CIndexconsolddlg::kCode, start.page.CurrentCode());
    Type(start.page, CIndexconsolddlg::kPassword, sim::DemoAccount::kPassword);
    Press(start);
    EXPECT_EQ(start.page.LastResult()->end, LoginEnd::SignedIn);
    start.DestroyWindow();
}

TEST_F(PageTest, AScriptFaultIsShownAndTheLoginRefused) {
    Prepare(ConfigXml().replace(ConfigXml().find("<VERIFYED>1"), 11, "<VERIFYED>0"));
    fs::remove(p->dir.path() / "Lua/validation.lua");
    TestStartWindow start;
    ASSERT_TRUE(start.CreateModeless());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().rfind("验证码脚本加载失败", 0), 0u);
    Paint(start);
    EXPECT_FALSE(start.page.CodeReady());
    boxes.clear();
    Type(start.page, CIndexconsolddlg::kUser, "operator1");
    start.page.SendMessage(ui::WM_COMMAND, CIndexconsolddlg::kLogin);
    EXPECT_EQ(boxes, (std::vector<std::string>{"验证码为空，请先生成验证码！"}));
    EXPECT_EQ(fe.requestCount(), 0u);
    start.DestroyWindow();
}

TEST_F(PageTest, AFourteenCharacterMerchantNumberOpensTheBinding) {
    p->dir.write("config/config.ini", "商户号:89844015399000\r\n终端号:12345678\r\n");
    TestStartWindow start;
    start.page.ReadConfigIni();
    ASSERT_TRUE(start.CreateModeless());
    start.page.SendMessage(ui::WM_COMMAND, CIndexconsolddlg::kLogin);
    EXPECT_EQ(bindings, 1);
    EXPECT_FALSE(start.page.ExchangeRunning());
    EXPECT_EQ(fe.requestCount(), 0u);
    EXPECT_EQ(start.loginPending.load(), 1);
    start.DestroyWindow();
}

TEST_F(PageTest, SavedCredentialsFillThePageAndTwoAutomaticStartsSignIn) {
    ASSERT_TRUE(SaveLoginSettings(p->appDir, true, "operator1", sim::DemoAccount::kPassword, "71846268"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TestStartWindow start;
        start.page.SetAutomaticDelay(0ms);
        EXPECT_EQ(start.page.AutoLogin(), 0);
        EXPECT_EQ(start.loginPending.load(), 0);
        EXPECT_EQ(start.page.LastResult()->end, LoginEnd::SignedIn);
        EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(stub->Calls("checkPosBusiness").size(), 1u);  // once per process
    TestStartWindow start;
    ASSERT_TRUE(start.CreateModeless());
    EXPECT_EQ(start.page.GetDlgItem(CIndexconsolddlg::kUser)->GetWindowText(), "operator1");
    EXPECT_EQ(start.page.GetDlgItem(CIndexconsolddlg::kPassword)->GetWindowText(),
              sim::DemoAccount::kPassword);
    start.DestroyWindow();
    // Nothing saved: no automatic login.
    ASSERT_TRUE(SaveLoginSettings(p->appDir, false, "", "", "71846268"));
    TestStartWindow again;
    EXPECT_EQ(again.page.AutoLogin(), -1);
}

TEST_F(PageTest, ShowsTheAdvertisementWindowOfThePlugIn) {
    PanelPluginStubs plugins(p->dir.path());
    {
        TestStartWindow start;
        ASSERT_TRUE(start.CreateModeless());
        EXPECT_EQ(plugins.Calls("Advertisements", "SetWindType").at(0).args, "WINDOW_SIZE|BIG");
        const auto shows = plugins.Calls("Advertisements", "ShowAdvertForm");
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_EQ(shows[0].args, "1|1|13,13,477,271");
        start.page.FreeAdvertModule();
        start.DestroyWindow();
    }
    // Without the plug-in the page is made all the same.
    fs::remove(p->dir.path() / "Advertisements.so");
    TestStartWindow start;
    EXPECT_TRUE(start.CreateModeless());
    start.DestroyWindow();
}

TEST_F(PageTest, TheRealAdvertisementLibraryShowsItsLargeFormWithTheDefaultPicture) {
    fs::copy_file(fs::path(SUITE_BIN_DIR) / "Advertisements.so", p->dir.path() / "Advertisements.so");
    constexpr std::uint32_t kGrey = 0x707478;
    ASSERT_TRUE(testkit::GradientPicture(80, 45, kGrey, kGrey).SavePng(p->dir.path() / "image/ggindex1.png"));
    TestStartWindow start;
    ASSERT_TRUE(start.CreateModeless());
    ui::PumpMessages();
    ui::Window* advert = start.page.ChildWindowFromPoint({250, 150});
    ASSERT_NE(advert, nullptr);
    ASSERT_NE(advert, &start.page);
    ui::Rect r = advert->GetWindowRect();
    start.page.ScreenToClient(r);
    EXPECT_EQ(r, (ui::Rect{13, 13, 490, 284}));
    const ui::Image shot = ui::testing::Render(advert->GetSafeHwnd());
    const ui::ColorRef c = shot.GetPixel(shot.GetWidth() / 2, shot.GetHeight() / 2);
    EXPECT_EQ(c, ui::Rgb(0x70, 0x74, 0x78)) << "no list: the large default picture";
    start.page.FreeAdvertModule();
    start.DestroyWindow();
}

TEST_F(PageTest, LinksOpenThePortalPagesOfTheSettings) {
    p->dir.write("config.xml", ConfigXml("<PortalHost>https://portal.test/</PortalHost>\n"
                                         "<PartnerHost>https://www.maker.test/</PartnerHost>\n"));
    p->host.m_strFormsLogin = "https://forms.test/";
    p->host.m_strUserId = "op 1";
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    TestStartWindow start;
    start.urls[45] = "pwd/reset.do?a=1&b=2";
    ASSERT_TRUE(start.CreateModeless());
    for (const int id : {CIndexconsolddlg::kPortal, CIndexconsolddlg::kPortal2, CIndexconsolddlg::kPartner,
                         CIndexconsolddlg::kForgot})
        start.page.SendMessage(ui::WM_COMMAND, unsigned(id));
    SetUrlOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "https://portal.test/toLogin.do",
                          "https://portal.test/cLogin.do",
                          "https://www.maker.test/partner.html",
                          "https://forms.test/mobile/payment.do?method=pcLogin&username=op%201&address="
                          "https://forms.test/pwd/reset.do?a=1~b=2",
                      }));
    start.DestroyWindow();
}

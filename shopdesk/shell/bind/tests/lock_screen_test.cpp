#include "bind/lock_screen.h"

#include <gtest/gtest.h>

#include "base/json_text.h"
#include "base/program_keys.h"
#include "bind/lock_rules.h"
#include "bind_fixture.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"

namespace ui = platform::ui;
using namespace bindtest;
using namespace std::chrono_literals;

namespace {

// T1 as binding stores it: the simulator's working key enciphered under the master key.
std::string StoredKeyText() {
    const auto master = *sim::cipher::fromHex(kDefaultLoginMasterKey);
    const auto wk = *sim::cipher::fromHex(sim::DemoAccount::kLoginWorkingKey);
    return sim::cipher::toHex(*sim::cipher::tripleDesEcb(master, wk, true));
}

struct MainWindowStandIn : ui::Window {
    std::vector<std::pair<std::uint32_t, ui::WParam>> got;
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == WM_HOST_UNLOCKED) got.emplace_back(m.id, m.wParam);
        return ui::Window::WindowProc(m);
    }
};

struct LockScreen : ProgramFolder {
    std::vector<ui::MessageBoxCall> calls;
    MainWindowStandIn main;
    void SetUp() override {
        ProgramFolder::SetUp();
        dir.write("config/config.ini", "岑越商户ID:898440153990001\r\n岑越终端ID:43904110\r\nID:X\r\nT1:" +
                                           StoredKeyText() + "\r\nT2:00\r\n岑越商户名称:店");
        ctx.m_strUserId = "cashier";
        ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            calls.push_back(c);
            return ui::IDOK;
        });
        ASSERT_TRUE(main.Create("main", ui::WS_POPUP, {0, 0, 879, 599}, nullptr));
    }
    void TearDown() override {
        ui::SetMessageBoxHook(nullptr);
        main.DestroyWindow();
        ProgramFolder::TearDown();
    }
    void Type(CCLockScreen& lock, const std::string& text) {
        ui::testing::SetFocusTo(lock.PasswordEdit().GetSafeHwnd());
        ui::PumpMessagesFor(10ms);
        lock.PasswordEdit().SetWindowText(text);
    }
};

}  // namespace

TEST(LockRules, KeyLineAfterEitherColon) {
    testkit::TempDir dir{"lockkey"};
    const std::string head = "a:1\r\nb:2\r\nc:3\r\n";
    const struct {
        std::string text;
        std::string key;
    } cases[] = {
        {head + "T1:0123456789ABCDEF0123456789ABCDEF99\r\nT2:x", "0123456789ABCDEF0123456789ABCDEF"},
        {head + "T1\xA3\xBA"
                "ABCDEF\r\n",
         "ABCDEF"},
        {head + "T1 ABCDEF\r\n", ""},
        {head, ""},
    };
    for (const auto& c : cases) {
        dir.write("config.ini", c.text);
        EXPECT_EQ(bind::ReadLockKeyText((dir.path() / "config.ini").string()), c.key);
    }
    EXPECT_EQ(bind::ReadLockKeyText((dir.path() / "none.ini").string()), "");
}

TEST(LockRules, UserNameStartsByItsWidth) {
    EXPECT_EQ(bind::LockUserNameX(100, 877), 345);
    EXPECT_EQ(bind::LockUserNameX(438, 877), 345);
    EXPECT_EQ(bind::LockUserNameX(439, 877), 320);
    EXPECT_EQ(bind::LockUserNameX(877, 877), 300);
}

TEST_F(LockScreen, OnlyRetCode00UnlocksAndGivesTheViewBack) {
    for (int view = 0; view <= 3; ++view) {
        SCOPED_TRACE(view);
        CCLockScreen lock(&main);
        ASSERT_TRUE(lock.ShowLock(view));
        EXPECT_EQ(lock.GetWindowRect().Width(), 877);
        Type(lock, "123456");
        lock.OnUnlock();
        ui::PumpMessagesFor(20ms);
        EXPECT_FALSE(lock.IsWindow());
        ASSERT_EQ(main.got.size(), 1u);
        EXPECT_EQ(main.got[0].second, ui::WParam(view));
        main.got.clear();
        // The next lock makes the window anew, with the hint back in the edit.
        ASSERT_TRUE(lock.ShowLock(view));
        EXPECT_EQ(lock.PasswordEdit().GetWindowText(), CCLockScreen::kHint);
    }
    EXPECT_TRUE(calls.empty());
    const auto sent = fe.waitForTransType("8011", 1s);
    ASSERT_TRUE(sent);
    Json::Value m;
    ParseJsonText(sent->message(), m);
    EXPECT_EQ(m["UserName"].asString(), "cashier");
    EXPECT_EQ(m["Type"].asString(), "C");
    EXPECT_EQ(allLogs().find(m["Password"].asString()), std::string::npos);
}

TEST_F(LockScreen, EveryFailureStaysLockedWithAnEmptyFocusedEdit) {
    const struct {
        const char* name;
        const char* typed;
        sim::Script script;
        const char* text;
        unsigned icon;
    } cases[] = {
        {"empty", "", {}, "请输入您的密码", ui::MB_ICONWARNING},
        {"8011_00", "123456",
         [] {
             sim::Script s;
             s.text = R"({"RetCode":"8011_00","RetMessage":"再试"})";
             return s;
         }(),
         "再试", ui::MB_ICONWARNING},
        {"wrong password", "654321", {}, "密码错误,请重新输入", ui::MB_ICONWARNING},
        {"no reply", "123456",
         [] {
             sim::Script s;
             s.drop = true;
             return s;
         }(),
         "连接失败,请检查本地网络或者稍候再试!", ui::MB_ICONINFORMATION},
        {"not JSON", "123456",
         [] {
             sim::Script s;
             s.text = "<html>";
             return s;
         }(),
         "服务器返回数据有误,请稍后再试", ui::MB_ICONERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fe.clearScripts();
        if (c.script.text || c.script.drop) fe.script("8011", c.script);
        calls.clear();
        CCLockScreen lock(&main);
        ASSERT_TRUE(lock.ShowLock(2));
        Type(lock, c.typed);
        lock.OnUnlock();
        ui::PumpMessagesFor(10ms);
        EXPECT_TRUE(lock.IsWindow());
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, c.text);
        EXPECT_EQ(calls[0].flags & 0xF0, c.icon);
        EXPECT_EQ(lock.PasswordEdit().GetWindowText(), "");
        EXPECT_TRUE(main.got.empty());
    }
}

TEST_F(LockScreen, FocusMasksAndClearsOnlyTheHint) {
    CCLockScreen lock(&main);
    ASSERT_TRUE(lock.ShowLock(0));
    EXPECT_EQ(lock.PasswordEdit().GetPasswordChar(), 0);
    ui::testing::SetFocusTo(lock.PasswordEdit().GetSafeHwnd());
    ui::PumpMessagesFor(10ms);
    EXPECT_EQ(lock.PasswordEdit().GetWindowText(), "");
    EXPECT_EQ(lock.PasswordEdit().GetPasswordChar(), '*');
    ui::testing::TypeText(lock.PasswordEdit().GetSafeHwnd(), "12");
    ui::testing::SetFocusTo(lock.GetDlgItem(ui::IDOK)->GetSafeHwnd());
    ui::testing::SetFocusTo(lock.PasswordEdit().GetSafeHwnd());
    ui::PumpMessagesFor(10ms);
    EXPECT_EQ(lock.PasswordEdit().GetWindowText(), "12");
    // Escape does nothing; Enter unlocks like the button.
    ui::testing::PressKey(lock.GetSafeHwnd(), 0x1B);
    ui::PumpMessagesFor(10ms);
    EXPECT_TRUE(lock.IsWindow());
    ui::testing::TypeText(lock.PasswordEdit().GetSafeHwnd(), "3456");
    ui::testing::PressKey(lock.PasswordEdit().GetSafeHwnd(), 0x0D);
    ui::PumpMessagesUntil([&] { return !main.got.empty(); }, 2s);
    EXPECT_FALSE(lock.IsWindow());
    EXPECT_EQ(main.got.size(), 1u);

    // The button unlocks too, and the window it sits in goes while it is clicked.
    ASSERT_TRUE(lock.ShowLock(2));
    Type(lock, "123456");
    ui::Window* button = lock.GetDlgItem(ui::IDOK);
    ASSERT_NE(button, nullptr);
    const ui::Rect r = button->GetClientRect();
    ui::testing::Click(button->GetSafeHwnd(), {r.Width() / 2, r.Height() / 2});
    ui::PumpMessagesUntil([&] { return main.got.size() == 2; }, 2s);
    EXPECT_FALSE(lock.IsWindow());
    ASSERT_EQ(main.got.size(), 2u);
    EXPECT_EQ(main.got[1].second, ui::WParam(2));
}

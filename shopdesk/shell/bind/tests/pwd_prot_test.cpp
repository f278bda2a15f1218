#include "bind/pwd_prot_dlg.h"

#include <gtest/gtest.h>

#include "base/lookup_lists.h"
#include "bind/account_dlgs.h"
#include "bind/pwd_rules.h"
#include "bind_fixture.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "sim/frontend_defaults.h"

namespace ui = platform::ui;
using namespace bindtest;
using namespace std::chrono_literals;

TEST(PwdRules, PhoneCountdownAndReminderRules) {
    EXPECT_TRUE(bind::IsPhoneNumber("13800000000"));
    EXPECT_TRUE(bind::IsPhoneNumber(" 13800000000 "));
    EXPECT_FALSE(bind::IsPhoneNumber("1380000000"));  // 10 digits
    EXPECT_FALSE(bind::IsPhoneNumber(""));
    bool ended = true;
    EXPECT_EQ(bind::CountdownStep("60秒", ended), "59秒");
    EXPECT_FALSE(ended);
    EXPECT_EQ(bind::CountdownStep("1秒", ended), "0秒");
    EXPECT_EQ(bind::CountdownStep("0秒", ended), "60秒");
    EXPECT_TRUE(ended);

    testkit::TempDir dir{"remind"};
    const std::string d = dir.str() + "/";
    EXPECT_TRUE(bind::ShouldRemindPasswordChange(d, "1"));  // no config.xml
    EXPECT_FALSE(bind::ShouldRemindPasswordChange(d, "0"));
    dir.write("config.xml", "<Info>\r\n</Info>\r\n");
    EXPECT_FALSE(bind::ShouldRemindPasswordChange(d, "1"));  // no key
    dir.write("config.xml", "<Info>\r\n<MODIFYPWD>1</MODIFYPWD>\r\n</Info>\r\n");
    EXPECT_TRUE(bind::ShouldRemindPasswordChange(d, "1"));
    bind::StopPasswordReminder(d);
    EXPECT_FALSE(bind::ShouldRemindPasswordChange(d, "1"));

    EXPECT_EQ(
        bind::ModifyPasswordAddress("https://portal/", "张 三", "page.do?a=1&b=2"),
        "https://portal/mobile/payment.do?method=pcLogin&username=%D5%C5%20%C8%FD&address=https://portal/"
        "page.do?a=1~b=2");
}

namespace {

struct PwdDialogs : ProgramFolder {
    std::vector<ui::MessageBoxCall> calls;
    void SetUp() override {
        ProgramFolder::SetUp();
        ctx.m_strUserId = "cashier";
        ctx.m_strPassword = "123456";
        ctx.m_strMerchNo = sim::DemoAccount::kMerchNo;
        ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            calls.push_back(c);
            return ui::IDOK;
        });
    }
    void TearDown() override {
        ui::SetMessageBoxHook(nullptr);
        CModifyPwdDlg::SetOpener(nullptr);
        ProgramFolder::TearDown();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& c : calls) t.push_back(c.text);
        return t;
    }
    static void Set(CPwdProtSetDlg& d, int id, const std::string& text) { d.Item(id)->SetWindowText(text); }
    static void Tick(CPwdProtSetDlg& d) { d.SendMessage(ui::WM_TIMER, CPwdProtSetDlg::kCountdownTimer, 0); }
};

}  // namespace

TEST_F(PwdDialogs, ModeWalkFromTheReminderToABoundPhone) {
    CPwdProtSetDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(dlg.m_nMode, 0);
    EXPECT_FALSE(dlg.Item(CPwdProtSetDlg::kPassword)->IsWindowVisible());
    dlg.OnSave7028();
    EXPECT_EQ(dlg.m_nMode, 1);
    EXPECT_TRUE(dlg.Item(CPwdProtSetDlg::kPassword)->IsWindowVisible());

    // The password is checked here, never sent.
    Set(dlg, CPwdProtSetDlg::kPassword, "654321");
    dlg.OnSave7028();
    EXPECT_EQ(dlg.m_nMode, 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"密码输入有误，请重新输入！"}));
    EXPECT_EQ(dlg.Item(CPwdProtSetDlg::kPassword)->GetWindowText(), "");
    EXPECT_EQ(fe.requestCount(), 0u);
    Set(dlg, CPwdProtSetDlg::kPassword, "123456");
    dlg.OnSave7028();
    ASSERT_EQ(dlg.m_nMode, 2);
    EXPECT_TRUE(dlg.Item(CPwdProtSetDlg::kPhone)->IsWindowVisible());

    // Ten digits are refused by both buttons.
    calls.clear();
    Set(dlg, CPwdProtSetDlg::kPhone, "1380000000");
    dlg.OnGetCode();
    Set(dlg, CPwdProtSetDlg::kPhone, "1380000000");
    Set(dlg, CPwdProtSetDlg::kCode, "888888");
    dlg.OnSave7028();
    EXPECT_EQ(texts(), (std::vector<std::string>(2, "手机号码输入格式有误，请重新输入！")));
    EXPECT_EQ(fe.requestCount(), 0u);

    // The code goes to the phone from a worker; the countdown runs on the timer.
    Set(dlg, CPwdProtSetDlg::kPhone, "13800000000");
    dlg.OnGetCode();
    const auto sent = fe.waitForTransType("7027", 2s);
    ASSERT_TRUE(sent);
    EXPECT_NE(sent->body.find("\"Telephone\":\"13800000000\""), std::string::npos);
    EXPECT_FALSE(dlg.Item(CPwdProtSetDlg::kGetCode)->IsWindowEnabled());
    Tick(dlg);
    EXPECT_EQ(dlg.CountdownCaption(), "59秒");
    for (int i = 0; i < 59; ++i) Tick(dlg);
    EXPECT_EQ(dlg.CountdownCaption(), "0秒");
    EXPECT_FALSE(dlg.Item(CPwdProtSetDlg::kGetCode)->IsWindowEnabled());
    Tick(dlg);
    EXPECT_EQ(dlg.CountdownCaption(), "60秒");
    EXPECT_TRUE(dlg.Item(CPwdProtSetDlg::kGetCode)->IsWindowEnabled());
    EXPECT_FALSE(dlg.Item(CPwdProtSetDlg::kCountdown)->IsWindowVisible());

    // "7028_02" empties only the code; another code shows its message.
    calls.clear();
    Set(dlg, CPwdProtSetDlg::kCode, "111111");
    dlg.OnSave7028();
    EXPECT_EQ(dlg.Item(CPwdProtSetDlg::kCode)->GetWindowText(), "");
    EXPECT_EQ(dlg.Item(CPwdProtSetDlg::kPhone)->GetWindowText(), "13800000000");
    fe.script("7028", sim::Reply{R"({"RetCode":"7028_09","RetMessage":"手机号已被绑定"})"}, sim::Times{1});
    Set(dlg, CPwdProtSetDlg::kCode, "888888");
    dlg.OnSave7028();
    EXPECT_EQ(texts(), (std::vector<std::string>{"验证码输入有误，请重新输入！", "手机号已被绑定"}));
    for (const auto& c : calls) EXPECT_EQ(c.flags & 0xF0, ui::MB_ICONERROR);
    EXPECT_EQ(dlg.m_nMode, 2);

    Set(dlg, CPwdProtSetDlg::kCode, " 888888 ");
    dlg.OnSave7028();
    EXPECT_EQ(dlg.m_nMode, 3);
    EXPECT_EQ(ctx.m_strTelephone, "13800000000");
    EXPECT_FALSE(dlg.Item(CPwdProtSetDlg::kPhone)->IsWindowVisible());

    // Opened again from the menu, the bound phone moves the password field down.
    CPwdProtSetDlg again;
    again.m_nMode = 1;
    ASSERT_TRUE(again.CreateModeless());
    ui::Rect r = again.Item(CPwdProtSetDlg::kPassword)->GetWindowRect();
    again.ScreenToClient(r);
    EXPECT_EQ(r.top, 128);
}

TEST_F(PwdDialogs, ReminderKeepsOrStopsItselfAndOpensThePage) {
    dir.write("config.xml", "<Info>\r\n<MODIFYPWD>1</MODIFYPWD>\r\n</Info>\r\n");
    ctx.m_strFormsLogin = "https://portal.example/";
    std::vector<std::string> opened;
    CModifyPwdDlg::SetOpener([&](const std::string& u) { opened.push_back(u); });
    {
        CModifyPwdDlg dlg;
        ASSERT_TRUE(dlg.CreateModeless());
        dlg.OnLater();
        EXPECT_TRUE(bind::ShouldRemindPasswordChange(ctx.m_strAppDir, "1"));
    }
    {
        CModifyPwdDlg dlg;
        ASSERT_TRUE(dlg.CreateModeless());
        static_cast<ui::Button*>(dlg.GetDlgItem(CModifyPwdDlg::kNoMoreBox))->SetCheck(ui::BST_CHECKED);
        dlg.OnModifyNow();
        EXPECT_FALSE(bind::ShouldRemindPasswordChange(ctx.m_strAppDir, "1"));
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(
        opened[0].rfind("https://portal.example/mobile/payment.do?method=pcLogin&username=cashier&address="
                        "https://portal.example/",
                        0),
        0u);
}

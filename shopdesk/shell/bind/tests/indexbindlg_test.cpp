#include "bind/indexbindlg.h"

#include <gtest/gtest.h>

#include "bind/bind_entry.h"
#include "bind_fixture.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"

namespace ui = platform::ui;
using namespace bindtest;
using namespace std::chrono_literals;

namespace {

struct BindDialog : ProgramFolder {
    std::vector<ui::MessageBoxCall> calls;
    void SetUp() override {
        ProgramFolder::SetUp();
        CIndexbindlg::SetRunDataDownload(false);
        ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            calls.push_back(c);
            return (c.flags & 0xF) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
        });
    }
    void TearDown() override {
        ui::SetMessageBoxHook(nullptr);
        CIndexbindlg::SetRunDataDownload(true);
        ProgramFolder::TearDown();
    }
    static void Type(CIndexbindlg& d, int id, const std::string& text) {
        d.GetDlgItem(id)->SetWindowText(text);
    }
};

}  // namespace

TEST_F(BindDialog, FormFeedsTheBindingAndReportsTheOutcome) {
    CIndexbindlg dlg;
    dlg.m_strPresetUser = "cashier";
    dlg.m_strPresetPassword = "123456";
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(dlg.GetDlgItem(CIndexbindlg::kUser)->GetWindowText(), "cashier");
    EXPECT_EQ(dlg.GetDlgItem(CIndexbindlg::kPassword)->GetWindowText(), "123456");
    EXPECT_EQ(dlg.m_strClientAuthCode.size(), 16u);

    dlg.OnMakeTerminalNo();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "系统为您生成的收银机编号为:43904110");
    EXPECT_EQ(calls[0].caption, "岚帆台温馨提示");
    EXPECT_EQ(dlg.GetDlgItem(CIndexbindlg::kTermNo)->GetWindowText(), "43904110");

    dlg.OnFindMerchantId();
    EXPECT_EQ(dlg.GetDlgItem(CIndexbindlg::kWebId)->GetWindowText(), "898440153990001");

    calls.clear();
    dlg.OnBind();  // the agreement is not ticked yet
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "您还未同意岚帆台使用协议");
    EXPECT_EQ(calls[0].flags & 0xF0, ui::MB_ICONINFORMATION);
    EXPECT_FALSE(dlg.m_bBound);
    EXPECT_EQ(fe.waitForTransType("8000", 10ms), std::nullopt);

    static_cast<ui::Button*>(dlg.GetDlgItem(CIndexbindlg::kAgreementBox))->SetCheck(ui::BST_CHECKED);
    dlg.OnBind();
    EXPECT_TRUE(dlg.m_bBound);
    EXPECT_EQ(dlg.m_nSendFlag, 0);
    EXPECT_NE(read("config.xml").find("<WetherBind>1</WetherBind>"), std::string::npos);
}

TEST_F(BindDialog, CancelClearsTheMerchantOnlyOutsideRebind) {
    for (int rebind : {0, 1}) {
        SCOPED_TRACE(rebind);
        ctx.m_strMerchNo = "898440153990001";
        CIndexbindlg dlg;
        dlg.m_bRebind = rebind;
        ASSERT_TRUE(dlg.CreateModeless());
        ui::testing::PressKey(dlg.GetSafeHwnd(), 0x1B);
        ui::PumpMessagesFor(20ms);
        EXPECT_EQ(ctx.m_strMerchNo, rebind ? "898440153990001" : "");
        EXPECT_FALSE(dlg.m_bBound);
    }
}

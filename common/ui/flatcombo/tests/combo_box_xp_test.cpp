#include <gtest/gtest.h>

#include "flatcombo/combo_box_xp.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/testing.h"

namespace ui = platform::ui;

namespace {

struct ComboFixture : ::testing::Test {
    ui::Window parent;
    CComboBoxXP combo;
    void SetUp() override {
        ASSERT_TRUE(parent.Create("p", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 300, 200}, nullptr));
        ASSERT_TRUE(combo.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWNLIST, {10, 10, 130, 34}, &parent,
                                 34732));
    }
    void AddStates() {
        combo.AddItem("0", "未付款");
        combo.AddItem("1", "已受理");
        combo.AddItem("2", "受理失败");
    }
};

}  // namespace

TEST_F(ComboFixture, KeysFollowTheSelection) {
    EXPECT_EQ(combo.GetSelectedKey(), "");
    combo.AddItem("AllOrder", "所有订单");
    EXPECT_EQ(combo.GetCurSel(), -1) << "adding selects nothing";
    EXPECT_EQ(combo.GetSelectedKey(), "");
    combo.SetCurSel(0);
    EXPECT_EQ(combo.GetSelectedKey(), "AllOrder");
    EXPECT_EQ(combo.GetItemKey(-1), "AllOrder");
}

TEST_F(ComboFixture, SelectByKeyItemKeyAndHasText) {
    AddStates();
    EXPECT_EQ(combo.SelectByKey("1"), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.SelectByKey("9"), -1);
    EXPECT_EQ(combo.GetCurSel(), 1) << "an unknown key keeps the selection";
    EXPECT_EQ(combo.GetItemKey(2), "2");
    EXPECT_EQ(combo.GetItemKey(3), "") << "past the list";
    EXPECT_TRUE(combo.HasText("已受理"));
    EXPECT_FALSE(combo.HasText("1")) << "keys are not texts";
    combo.AddString("外加");  // added without a key: HasText reads the combo's own list
    EXPECT_TRUE(combo.HasText("外加"));

    combo.AddItem("1", "再一个");
    combo.SetCurSel(0);
    EXPECT_EQ(combo.SelectByKey("1"), 1) << "the first of two equal keys";
}

TEST_F(ComboFixture, ResetLeavesNothing) {
    AddStates();
    combo.SetCurSel(2);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetItemKey(-1), "");
    EXPECT_FALSE(combo.HasText("未付款"));
    EXPECT_FALSE(combo.HasText(""));
}

// A resize to H gives a field of H - 6 (the combo H high) and a combo with its
// list as tall as 70 borders, ten items and the field first read; a combo of
// a template is 100 high with its list, the rule applying only to later resizes.
TEST_F(ComboFixture, ResizesFollowTheHeightRuleOnTheControl) {
    const int item = combo.GetItemHeight(0);
    const int firstField = 24 - 6;  // the field of the 24-pixel combo as created
    const int rule = 70 * ui::GetSystemMetrics(ui::SM_CYBORDER) + 10 * item + firstField;
    combo.MoveWindow(10, 10, 120, 30);
    ui::PumpMessages();
    EXPECT_EQ(combo.GetItemHeight(-1), 30 - 6);
    EXPECT_EQ(combo.GetWindowRect().Height(), 30);
    EXPECT_EQ(combo.GetDroppedControlRect().Height(), rule);
    combo.MoveWindow(10, 10, 120, 40);
    ui::PumpMessages();
    EXPECT_EQ(combo.GetItemHeight(-1), 40 - 6);
    EXPECT_EQ(combo.GetDroppedControlRect().Height(), rule) << "the field is read once";

    CComboBoxXP fromTemplate;
    ASSERT_TRUE(fromTemplate.CreateFromTemplate(ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWNLIST,
                                                {10, 60, 130, 80}, &parent, 34733));
    ui::PumpMessages();
    EXPECT_EQ(fromTemplate.GetDroppedControlRect().Height(), 100);
    EXPECT_EQ(fromTemplate.GetWindowRect().Height(), 20) << "the field keeps the template's height";
    fromTemplate.MoveWindow(10, 60, 120, 26);
    ui::PumpMessages();
    EXPECT_EQ(fromTemplate.GetDroppedControlRect().Height(),
              70 * ui::GetSystemMetrics(ui::SM_CYBORDER) + 10 * item + 20 - 6);
}

// After a resize the edit's selection goes unless the edit has the focus.
TEST_F(ComboFixture, AResizeClearsTheEditsSelection) {
    CComboBoxXP editable;
    ASSERT_TRUE(editable.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWN, {10, 60, 130, 84}, &parent, 1));
    editable.SetWindowText("payee");
    editable.SetEditSel(0, -1);
    int start = 0, end = 0;
    editable.GetEditSel(start, end);
    ASSERT_EQ(end - start, 5);
    editable.MoveWindow(10, 60, 120, 30);
    ui::PumpMessages();
    editable.GetEditSel(start, end);
    EXPECT_EQ(start, end);
    EXPECT_EQ(editable.GetWindowText(), "payee");
}

// In a dialog, Enter on the flat combo stays with the combo: the dialog's
// default button is not pressed; a standard combo lets it through.
TEST(ComboDialog, EnterOnTheFlatComboDoesNotPressTheDefaultButton) {
    ui::InitUi();
    struct Dlg : ui::Dialog {
        int oks = 0;
        void OnOK() override { ++oks; }
    } dlg;
    dlg.SetTemplate("combo", ui::WS_POPUP, {200, 100});
    ASSERT_TRUE(dlg.CreateModeless());
    CComboBoxXP flat;
    ui::ComboBox standard;
    for (auto* c : {static_cast<ui::ComboBox*>(&flat), &standard}) {
        SCOPED_TRACE(c == &flat ? "flat" : "standard");
        const bool made = c == &flat ? flat.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWN,
                                                   {0, 0, 100, 24}, &dlg, 5)
                                     : standard.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWN,
                                                       {0, 30, 100, 54}, &dlg, 6);
        ASSERT_TRUE(made);
        const int before = dlg.oks;
        ui::testing::PressKey(c->GetSafeHwnd(), 0x0D);
        EXPECT_EQ(dlg.oks - before, c == &flat ? 0 : 1);
    }
}

TEST_F(ComboFixture, HoverSpansTheComboAndItsEdit) {
    CComboBoxXP editable;
    ASSERT_TRUE(editable.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWN, {10, 60, 130, 84}, &parent, 1));
    ui::Edit* edit = editable.GetEditPart();
    ASSERT_NE(edit, nullptr);
    EXPECT_NE(dynamic_cast<CComboEditXP*>(edit), nullptr) << "the edit is the combo's own class";
    EXPECT_EQ(combo.GetEditPart(), nullptr) << "a drop-down list has no edit";

    ui::testing::MouseMove(editable.GetSafeHwnd(), {5, 5});
    EXPECT_TRUE(editable.IsHover());
    const int painted = editable.RepaintCount();
    ui::testing::MouseMove(edit->GetSafeHwnd(), {5, 5});  // into the edit: the hover stays, no repaint
    EXPECT_TRUE(editable.IsHover());
    EXPECT_EQ(editable.TrackedWindow(), edit->GetSafeHwnd());
    EXPECT_EQ(editable.RepaintCount(), painted);
    ui::testing::MouseLeave(editable.GetSafeHwnd());  // the combo's own leave no longer counts
    EXPECT_TRUE(editable.IsHover());
    ui::testing::MouseLeave(edit->GetSafeHwnd());
    EXPECT_FALSE(editable.IsHover());
    EXPECT_EQ(editable.RepaintCount(), painted + 1);
}

TEST_F(ComboFixture, FrameLightsWhileHovered) {
    AddStates();
    ui::PumpMessages();
    const ui::Image before = ui::testing::Render(combo.GetSafeHwnd());
    EXPECT_EQ(before.GetPixel(0, 10), ui::GetSysColor(ui::COLOR_BTNSHADOW));
    ui::testing::MouseMove(combo.GetSafeHwnd(), {5, 5});
    ui::PumpMessages();
    EXPECT_EQ(ui::testing::Render(combo.GetSafeHwnd()).GetPixel(0, 10), ui::GetSysColor(ui::COLOR_HIGHLIGHT));
    ui::testing::MouseLeave(combo.GetSafeHwnd());
    ui::PumpMessages();
    EXPECT_FALSE(combo.IsHover());
    EXPECT_EQ(ui::testing::Render(combo.GetSafeHwnd()).GetPixel(0, 10), ui::GetSysColor(ui::COLOR_BTNSHADOW));
}

#include <gtest/gtest.h>

#include "flatcombo/combo_box_xp.h"
#include "platform/ui/app.h"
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

TEST_F(ComboFixture, ResizeGivesTheFieldAndDroppedHeights) {
    EXPECT_EQ(combo.GetSelectionFieldHeight(), -1) << "read at the first resize";
    const int firstField = 24 - 6;  // the field of the 24-pixel combo as created
    combo.MoveWindow(10, 10, 120, 30);
    ui::PumpMessages();
    EXPECT_EQ(combo.GetSelectionFieldHeight(), 30 - 6);
    EXPECT_EQ(combo.GetDroppedWindowHeight(),
              70 * ui::GetSystemMetrics(ui::SM_CYBORDER) + 10 * combo.GetListItemHeight() + firstField);
}

TEST_F(ComboFixture, HoverSpansTheComboAndItsEdit) {
    CComboBoxXP editable;
    ASSERT_TRUE(editable.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWN, {10, 60, 130, 84}, &parent, 1));
    ASSERT_TRUE(editable.EditPart().IsAttached());
    EXPECT_FALSE(combo.EditPart().IsAttached()) << "a drop-down list has no edit";

    ui::testing::MouseMove(editable.GetSafeHwnd(), {5, 5});
    EXPECT_TRUE(editable.IsHover());
    const int painted = editable.RepaintCount();
    editable.EditPart().OnMouseMove();  // into the edit: the hover stays, no repaint
    EXPECT_TRUE(editable.IsHover());
    EXPECT_EQ(editable.RepaintCount(), painted);
    editable.EditPart().OnMouseLeave();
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

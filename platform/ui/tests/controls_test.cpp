/*
 * Exercises the controls as real windows: each test creates them under a host or dialog, drives
 * them with the ui::testing input functions, and checks the resulting texts, pixels and
 * notifications. Host gathers what its children report in `commands`, which the tests count or
 * clear to tell one step from the next. Combo tests pump messages before they read what typing or
 * the list reported. Tests about default keys, colours and fonts build dialogs of their own,
 * because there the parent's answers are what matters. Drawing is compared by rendering a window
 * to an image and looking at single pixels or at the rows that hold ink.
 */
#include <gtest/gtest.h>

#include "platform/ui/app.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_box.h"
#include "platform/ui/window_tree.h"

#include <algorithm>
#include "platform/ui/testing.h"

namespace ui = platform::ui;

namespace {

// Stands in as the parent of the controls and records their notifications; returning true marks
// each one as handled.
class Host : public ui::Window {
public:
    struct Cmd {
        unsigned id, code;
        ui::Hwnd ctl;
    };
    // Kept in order of arrival and never emptied by Host itself, so a test that wants only later
    // entries has to clear it.
    std::vector<Cmd> commands;

protected:
    bool OnCommand(unsigned id, unsigned code, ui::Hwnd ctl) override {
        commands.push_back({id, code, ctl});
        return true;
    }
};

// The framework builds a new fixture for each test, so every test starts with an empty host.
// Controls declared inside a test body are destroyed before it.
struct ControlsTest : ::testing::Test {
    Host host;
    void SetUp() override {
        // A failed assertion here keeps the test body from running against a window that does not
        // exist.
        ASSERT_TRUE(host.Create("host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 300, 200}, nullptr));
    }
};

// Digits only, typed or pasted; a filter of WM_CHAR as the system's edits do it.
class DigitEdit : public ui::Edit {
protected:
    void OnChar(unsigned ch, unsigned, unsigned) override {
        // A character is refused simply by not calling Default(). Code 8 is backspace, which must
        // pass or nothing could be deleted.
        if ((ch >= '0' && ch <= '9') || ch == 8) Default();
    }
};

class OwnerButton : public ui::Button {
public:
    // One entry for each drawing; back() is the state at the latest one.
    std::vector<unsigned> states;

protected:
    void DrawItem(const ui::DrawItemStruct& item) override {
        states.push_back(item.itemState);
        // Blue while pressed and green otherwise, so a single pixel tells which state was drawn.
        item.dc->FillSolidRect(item.rcItem,
                               (item.itemState & ui::ODS_SELECTED) ? ui::Rgb(0, 0, 255) : ui::Rgb(0, 255, 0));
    }
    bool OnSetCursor(ui::Hwnd, unsigned, unsigned) override {
        ui::SetCursor(ui::LoadCursor(ui::IDC_HAND));
        // True says the cursor has been chosen, so the hand is meant to stay.
        return true;
    }
};

}  // namespace

TEST_F(ControlsTest, ButtonClickNotifiesParentAndOwnerDrawSeesThePress) {
    OwnerButton b;
    ASSERT_TRUE(
        b.Create("OK", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_OWNERDRAW, {10, 10, 60, 30}, &host, 1001));
    EXPECT_EQ(b.GetParent(), &host);
    EXPECT_EQ(host.GetDlgItem(1001), &b);
    // Press and release are sent separately, so the pressed look can be rendered in between.
    ui::testing::MouseDown(b.GetSafeHwnd(), {5, 5});
    EXPECT_EQ(ui::GetCursor(), ui::LoadCursor(ui::IDC_HAND));
    EXPECT_TRUE(b.IsPushed());
    ui::Image down = ui::testing::Render(b.GetSafeHwnd());
    EXPECT_EQ(down.GetPixel(2, 2), ui::Rgb(0, 0, 255));
    ui::testing::MouseUp(b.GetSafeHwnd(), {5, 5});
    // The single notification is counted after the release; a press that also reported would make
    // it two.
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].id, 1001u);
    EXPECT_EQ(host.commands[0].code, ui::BN_CLICKED);
    EXPECT_EQ(host.commands[0].ctl, b.GetSafeHwnd());
    EXPECT_EQ(ui::testing::Render(b.GetSafeHwnd()).GetPixel(2, 2), ui::Rgb(0, 255, 0));
    ASSERT_FALSE(b.states.empty());

    b.EnableWindow(false);
    // The state is recorded only when the button draws, so it has to be rendered once after being
    // disabled.
    ui::testing::Render(b.GetSafeHwnd());
    EXPECT_TRUE(b.states.back() & ui::ODS_DISABLED);
    ui::testing::Click(b.GetSafeHwnd(), {5, 5});
    EXPECT_EQ(host.commands.size(), 1u);  // a disabled button is not pressed
}

// Three guards are in play: the character filter sees typing, the validator sees the whole
// resulting text, and the limit bounds the length.
TEST_F(ControlsTest, EditFilterLimitAndValidatorCoverTypingAndPaste) {
    DigitEdit e;
    ASSERT_TRUE(e.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 110, 32}, &host, 2001));
    e.SetLimitText(6);
    e.SetValidator(
        [](const std::string& t) { return t.find_first_not_of("0123456789") == std::string::npos; });
    ui::testing::SetFocusTo(e.GetSafeHwnd());
    // The filter drops the letter alone and the digits around it go in, leaving "123".
    ui::testing::TypeText(e.GetSafeHwnd(), "12a3");
    EXPECT_EQ(e.GetWindowText(), "123");
    ui::testing::PressKey(e.GetSafeHwnd(), 'V', true);  // WM_CHAR 0x16 is refused by the filter
    ui::testing::Paste(e.GetSafeHwnd(), "4x");          // the context menu's paste meets the validator
    EXPECT_EQ(e.GetWindowText(), "123");
    // Three digits on top of three make exactly the limit of 6, which is still accepted.
    ui::testing::Paste(e.GetSafeHwnd(), "456");
    EXPECT_EQ(e.GetWindowText(), "123456");
    ui::testing::TypeText(e.GetSafeHwnd(), "7");  // limit reached
    EXPECT_EQ(e.GetWindowText(), "123456");
    // Backspace passes the filter as code 8 and works at the limit as well, since it only shortens
    // the text.
    ui::testing::PressKey(e.GetSafeHwnd(), 0x08);
    EXPECT_EQ(e.GetWindowText(), "12345");
    EXPECT_FALSE(host.commands.empty());
    EXPECT_EQ(host.commands.back().code, ui::EN_CHANGE);
}

TEST_F(ControlsTest, EditLimitCountsGbkBytes) {
    ui::Edit e;
    ASSERT_TRUE(e.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 110, 32}, &host, 2002));
    // Each of these characters takes two bytes in GBK, so two of them fill the limit. Counted in
    // UTF-8 the same two would take 6 bytes and be refused.
    e.SetLimitText(4);
    ui::testing::Paste(e.GetSafeHwnd(), "中文字");  // 6 bytes: refused as a whole
    EXPECT_EQ(e.GetWindowText(), "");
    ui::testing::Paste(e.GetSafeHwnd(), "中文");
    EXPECT_EQ(e.GetWindowText(), "中文");
}

// The lock screen switches the mask on when the edit is entered and moves its
// text down inside the frame.
TEST_F(ControlsTest, EditPasswordCharAndTextRectChangeAfterCreation) {
    ui::Edit e;
    ASSERT_TRUE(e.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 198, 36}, &host, 2003));
    ui::testing::TypeText(e.GetSafeHwnd(), "ab");
    // Rendered before the mask is set, as the picture to compare the masked one with.
    const ui::Image plain = ui::testing::Render(e.GetSafeHwnd());
    EXPECT_EQ(e.GetPasswordChar(), 0);
    e.SetPasswordChar('*');
    EXPECT_EQ(e.GetPasswordChar(), '*');
    EXPECT_EQ(e.GetWindowText(), "ab");  // masked on the screen only
    const ui::Image masked = ui::testing::Render(e.GetSafeHwnd());
    bool differs = false;
    // Both loops stop at the first pixel that differs; one is enough to show that the mask changed
    // the drawing.
    for (int y = 0; y < plain.GetHeight() && !differs; ++y)
        for (int x = 0; x < plain.GetWidth() && !differs; ++x) differs = plain.GetPixel(x, y) != masked.GetPixel(x, y);
    EXPECT_TRUE(differs);
    // Zero means no mask character, the same value the edit reported before one was set.
    e.SetPasswordChar(0);
    EXPECT_EQ(e.GetPasswordChar(), 0);

    const ui::Rect client = e.GetClientRect();
    // The whole rectangle moves down by 6, so its bottom lies below the client area; only the top
    // and left edges are checked afterwards.
    e.SetTextRect({client.left, client.top + 6, client.right, client.bottom + 6});
    const ui::Rect r = e.GetTextRect();
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.left, 0);
}

TEST_F(ControlsTest, StaticNotifiesOnlyWithSsNotify) {
    ui::Static plain, notify;
    ASSERT_TRUE(plain.Create("a", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 50, 20}, &host, 3001));
    ASSERT_TRUE(
        notify.Create("b", ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_NOTIFY, {0, 30, 50, 50}, &host, 3002));
    // The static without SS_NOTIFY is clicked first, so the list must still be empty before the
    // other one adds its entry.
    ui::testing::Click(plain.GetSafeHwnd(), {3, 3});
    EXPECT_TRUE(host.commands.empty());
    ui::testing::Click(notify.GetSafeHwnd(), {3, 3});
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].id, 3002u);
    EXPECT_EQ(host.commands[0].code, ui::STN_CLICKED);
    EXPECT_EQ(notify.GetWindowText(), "b");
    // The point is in the host's coordinates: (5, 35) lies inside the second static, which covers
    // y from 30 to 50.
    EXPECT_EQ(host.ChildWindowFromPoint({5, 35}), &notify);
}

TEST_F(ControlsTest, ComboAndProgressKeepTheirItemsAndRange) {
    ui::ComboBox c;
    ASSERT_TRUE(
        c.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWNLIST, {0, 0, 100, 24}, &host, 4001));
    // AddString returns the index of the new item, counted from 0.
    EXPECT_EQ(c.AddString("清算报表"), 0);
    EXPECT_EQ(c.AddString("收银报表"), 1);
    c.SetItemData(1, 77);
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_EQ(c.SetCurSel(1), 1);
    EXPECT_EQ(c.GetCurSel(), 1);
    EXPECT_EQ(c.GetLBText(1), "收银报表");
    EXPECT_EQ(c.GetItemData(1), 77u);
    // With two items index 5 is out of range: selecting answers CB_ERR and asking for the text
    // gives an empty string.
    EXPECT_EQ(c.SetCurSel(5), ui::CB_ERR);
    EXPECT_EQ(c.GetLBText(5), "");

    ui::ProgressBar p;
    ASSERT_TRUE(p.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 40, 100, 60}, &host, 4002));
    p.SetRange32(0, 0);  // an empty range is kept without dividing by it
    EXPECT_EQ(p.SetPos(5), 0);
    p.SetRange32(0, 200);
    p.SetPos(150);
    EXPECT_EQ(p.GetPos(), 150);
    // Started at -1, so an upper bound that was never written would not pass for 200.
    int lo = -1, hi = -1;
    p.GetRange(lo, hi);
    EXPECT_EQ(hi, 200);
}

TEST_F(ControlsTest, ListBoxKeepsItsLinesInOrder) {
    ui::ListBox l;
    // Before Create there is no window to hold lines, and the call must answer with an error
    // instead of failing.
    EXPECT_EQ(l.AddString("x"), ui::LB_ERR) << "not created";
    ASSERT_TRUE(l.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 100, 80}, &host, 4003));
    EXPECT_EQ(l.AddString("第一行"), 0);
    EXPECT_EQ(l.AddString("第二行"), 1);
    EXPECT_EQ(l.GetCount(), 2);
    EXPECT_EQ(l.GetText(1), "第二行");
    EXPECT_EQ(l.GetText(2), "");
    EXPECT_EQ(l.SetCurSel(1), 1);
    EXPECT_EQ(l.GetCurSel(), 1);
    // Two lines have the indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(l.SetCurSel(2), ui::LB_ERR);
    l.ResetContent();
    EXPECT_EQ(l.GetCount(), 0);
}

namespace {
// Takes its edit field's changes itself, as a type-ahead combo does.
class OwnEditCombo : public ui::ComboBox {
public:
    // Counts the changes taken here, which the parent should therefore not hear about.
    int changes = 0;

protected:
    bool OnCommand(unsigned id, unsigned code, ui::Hwnd control) override {
        // The comma expression counts first and then returns true, so the base class never sees
        // this change. Other notifications go on to the base, which is how the update still
        // reaches the parent.
        if (int(id) == ui::kComboEditId && code == ui::EN_CHANGE) return ++changes, true;
        return ComboBox::OnCommand(id, code, control);
    }
};
}  // namespace

TEST_F(ControlsTest, EditableComboReportsTypingKeepsItsTextAndFindsPrefixes) {
    ui::ComboBox c;
    ASSERT_TRUE(c.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWN, {0, 0, 150, 24}, &host, 4003));
    // The order fixes the indexes used by the searches below: 苹果客户端 is 0, apple 1, Banana 2 and
    // APRICOT 3.
    for (const char* item : {"苹果客户端", "apple", "Banana", "APRICOT"}) c.AddString(item);
    EXPECT_EQ(c.GetCurSel(), -1) << "adding chooses nothing";
    EXPECT_EQ(c.GetWindowText(), "");
    // Two characters with two notifications each give the four entries expected below.
    ui::testing::TypeText(c.GetSafeHwnd(), "ap");
    ui::PumpMessages();
    // Per character: the update before the change.
    ASSERT_EQ(host.commands.size(), 4u);
    EXPECT_EQ(host.commands[0].id, 4003u);
    EXPECT_EQ(host.commands[0].code, ui::CBN_EDITUPDATE);
    EXPECT_EQ(host.commands[1].code, ui::CBN_EDITCHANGE);
    // In GBK this text is 2 + 2 + 1 = 5 bytes long, the number the caret check below relies on.
    c.SetWindowText("苹果x");
    EXPECT_EQ(host.commands.size(), 4u) << "the program's own text is no typing";
    c.SetEditSel(2, 4);  // GBK bytes: the second character
    int start = -1, end = -1;
    c.GetEditSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    // A start of -1 leaves nothing selected and puts the caret at the end, at byte 5.
    c.SetEditSel(-1, -1);
    c.GetEditSel(start, end);
    EXPECT_EQ(start, 5);
    // A search begins after the given index, ignores case and wraps round. After 1, "ap" passes
    // Banana and finds APRICOT at 3; after 3, "AP" starts again from the top and finds apple at 1.
    const struct {
        int after;
        const char* prefix;
        int found;
    } finds[] = {{-1, "ap", 1}, {1, "ap", 3}, {3, "AP", 1}, {-1, "苹果", 0}, {-1, "x", ui::CB_ERR}};
    for (const auto& f : finds) EXPECT_EQ(c.FindString(f.after, f.prefix), f.found) << f.prefix << f.after;

    // This combo shares the host, so whatever it lets through is added behind the four entries
    // already there.
    OwnEditCombo own;
    ASSERT_TRUE(own.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWN, {0, 30, 150, 54}, &host, 4004));
    ui::testing::TypeText(own.GetSafeHwnd(), "a");
    ui::PumpMessages();
    EXPECT_EQ(own.changes, 1);
    ASSERT_EQ(host.commands.size(), 5u) << "handled by the combo: the parent hears only the update";
    EXPECT_EQ(host.commands[4].code, ui::CBN_EDITUPDATE);

    // The list dropped and closed without a choice, then with one.
    host.commands.clear();
    c.SetDroppedWidth(320);
    EXPECT_EQ(c.GetDroppedWidth(), 320);
    c.ShowDropDown(true);
    c.ShowDropDown(false);
    ui::PumpMessages();
    std::vector<unsigned> codes;
    for (const auto& m : host.commands) codes.push_back(m.code);
    // Closing without a choice counts as a cancel, reported after the close itself; the whole
    // sequence is compared, so an extra notification would fail too.
    EXPECT_EQ(codes, (std::vector<unsigned>{ui::CBN_DROPDOWN, ui::CBN_CLOSEUP, ui::CBN_SELENDCANCEL}));
    c.SetWindowText("abc");
    // Bytes 1 up to but not including 2 hold the "b", so clearing the selection leaves "ac".
    c.SetEditSel(1, 2);
    c.ClearEditSel();
    EXPECT_EQ(c.GetWindowText(), "ac");
}

namespace {
// An edit class of its own for the combo's field, as subclassing gives one.
class CountingEdit : public ui::Edit {
public:
    // Goes up only if the mouse message reaches this class, which shows that the edit receives its
    // own messages.
    int moves = 0;

protected:
    void OnMouseMove(unsigned, ui::Point) override {
        ++moves;
        // Passed on so that the edit keeps its normal behaviour while being counted.
        Default();
    }
};
class OwnEditClassCombo : public ui::ComboBox {
public:
    // Does not own the edit: the combo gets it through the returned unique_ptr, and this pointer
    // is good only as long as the combo keeps it.
    CountingEdit* edit = nullptr;

protected:
    std::unique_ptr<ui::Edit> MakeEditPart() override {
        auto e = std::make_unique<CountingEdit>();
        // The address has to be taken before the pointer is handed over with the return.
        edit = e.get();
        return e;
    }
};
}  // namespace

// The edit of an editable combo is a window of its own inside the combo; a
// drop-down list has none. Typing reaches the edit through the combo, also
// while the list is dropped down and has the keyboard.
TEST_F(ControlsTest, EditableComboIsTwoWindowsAndTypingInItsListGoesToTheEdit) {
    OwnEditClassCombo c;
    ui::ComboBox list;
    ASSERT_TRUE(c.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWN, {0, 0, 150, 24}, &host, 4005));
    ASSERT_TRUE(list.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWNLIST, {0, 30, 150, 54}, &host, 4006));
    EXPECT_EQ(list.GetEditPart(), nullptr);
    ui::Edit* edit = c.GetEditPart();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit, c.edit) << "made by the combo's own edit class";
    EXPECT_NE(edit->GetSafeHwnd(), c.GetSafeHwnd());
    EXPECT_EQ(c.GetDlgItem(ui::kComboEditId), edit);
    EXPECT_EQ(edit->GetParent(), &c);
    std::vector<ui::Hwnd> inside;
    // Returning true keeps the walk going; false would end it at the first window.
    ui::EnumChildWindows(host.GetSafeHwnd(), [&](ui::Hwnd h) { return inside.push_back(h), true; });
    // The order matters: the first combo, then the edit inside it, then the drop-down list, which
    // has no window inside.
    EXPECT_EQ(inside, (std::vector<ui::Hwnd>{c.GetSafeHwnd(), edit->GetSafeHwnd(), list.GetSafeHwnd()}));
    ui::testing::MouseMove(edit->GetSafeHwnd(), {5, 5});
    EXPECT_EQ(c.edit->moves, 1) << "the edit's own messages";

    for (const char* item : {"apple", "apricot", "banana"}) c.AddString(item);
    ui::testing::TypeText(c.GetSafeHwnd(), "a");
    EXPECT_EQ(edit->GetWindowText(), "a");
    c.ShowDropDown(true);
    ASSERT_TRUE(c.GetDroppedState());
    // Drops the notifications of the "a" typed before, so that the count below covers only the
    // typing into the list.
    host.commands.clear();
    // Starting from "a" the text becomes "ap", "apr", "ap" and "api": the backspace is a change
    // like the others, which makes four.
    ui::testing::TypeIntoDroppedList(c.GetSafeHwnd(), "pr\bi");
    ui::PumpMessages();
    EXPECT_EQ(c.GetWindowText(), "api");
    EXPECT_TRUE(c.GetDroppedState()) << "the list stays down while typing";
    const auto changes = std::count_if(host.commands.begin(), host.commands.end(),
                                       [](const Host::Cmd& m) { return m.code == ui::CBN_EDITCHANGE; });
    EXPECT_EQ(changes, 4);
    c.ShowDropDown(false);

    // Destroyed with its combo, the edit's handle goes too.
    const ui::Hwnd editHandle = edit->GetSafeHwnd();
    c.DestroyWindow();
    EXPECT_EQ(ui::FromHandle(editHandle), nullptr);
}

// An item chosen by the program while the list is down shows there, and Enter
// takes it (a search box picks its best match as the text is typed).
TEST_F(ControlsTest, AChoiceMadeWhileTheListIsDownIsWhatEnterTakes) {
    ui::ComboBox c;
    ASSERT_TRUE(c.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWN, {0, 0, 150, 24}, &host, 4007));
    for (const char* item : {"apple", "apricot", "banana"}) c.AddString(item);
    c.ShowDropDown(true);
    ASSERT_TRUE(c.GetDroppedState());
    // Two choices are made one after the other, so the check below shows that Enter takes the last
    // and not the first.
    for (int choice : {2, 1}) c.SetCurSel(choice);
    host.commands.clear();
    ui::testing::TypeIntoDroppedList(c.GetSafeHwnd(), "\r");
    ui::PumpMessages();
    EXPECT_FALSE(c.GetDroppedState());
    EXPECT_EQ(c.GetCurSel(), 1);
    // Searched for rather than compared as a list, since closing the list brings other
    // notifications as well.
    EXPECT_TRUE(std::any_of(host.commands.begin(), host.commands.end(),
                            [](const Host::Cmd& m) { return m.id == 4007 && m.code == ui::CBN_SELENDOK; }));
}

// The selection field's height is the combo's less its frame; the height with
// the list dropped is the combo's own and bounds the list.
TEST_F(ControlsTest, ComboFieldAndDroppedHeights) {
    ui::ComboBox c;
    // The rectangle is 150 wide and 24 high; the heights and the width checked below are derived
    // from it.
    ASSERT_TRUE(c.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWNLIST, {10, 10, 160, 34}, &host, 4007));
    for (int i = 0; i < 30; ++i) c.AddString("item " + std::to_string(i));
    EXPECT_EQ(c.GetItemHeight(-1), 24 - 6);
    EXPECT_GT(c.GetItemHeight(0), 0);
    // A field of 20 plus the 6 of the frame makes the combo 26 high, while its top left corner
    // stays where it was.
    EXPECT_EQ(c.SetItemHeight(-1, 20), 0);
    EXPECT_EQ(c.GetWindowRect().Height(), 26);
    EXPECT_EQ(c.GetWindowRect().left, host.GetWindowRect().left + 10) << "the place is kept";
    EXPECT_EQ(c.SetItemHeight(0, 30), ui::CB_ERR) << "rows follow the font";

    c.SetDroppedHeight(100);
    const ui::Rect dropped = c.GetDroppedControlRect();
    EXPECT_EQ(dropped.Height(), 100);
    EXPECT_EQ(dropped.top, c.GetWindowRect().top);
    EXPECT_EQ(dropped.Width(), 150);
    // The 100 set above include the combo itself, so at most 100 - 26 = 74 remain for the list,
    // though 30 items would need more.
    c.ShowDropDown(true);
    ui::PumpMessages();
    EXPECT_LE(ui::testing::DroppedListRect(c.GetSafeHwnd()).Height(), 100 - 26) << "the list fits the height";
    c.ShowDropDown(false);
}

// Before it acts on Enter the dialog asks the control with the focus: one
// that wants all keys while Enter is down keeps it, and the key state is
// known while the key is down only.
TEST(DialogCodes, AControlThatWantsAllKeysKeepsEnterFromTheDialog) {
    ui::InitUi();
    struct Dlg : ui::Dialog {
        // Counts how often the dialog took Enter as its default action.
        int oks = 0;
        void OnOK() override { ++oks; }
    } dlg;
    dlg.SetTemplate("codes", ui::WS_POPUP, {200, 100});
    ASSERT_TRUE(dlg.CreateModeless());
    struct Keeper : ui::Edit {
        // The state of the Enter key at each question from the dialog, kept so that it can be
        // checked after the key press is over.
        std::vector<short> enterState;
        ui::LResult WindowProc(const ui::Message& m) override {
            if (m.id != ui::WM_GETDLGCODE) return Edit::WindowProc(m);
            enterState.push_back(ui::GetKeyState(0x0D));
            // The standard answer is kept and only added to, so the edit's other wishes about keys
            // still hold.
            const ui::LResult standard = Default();
            // GetKeyState is negative while the key is down, so all keys are claimed only during
            // the Enter press and not when the dialog asks at another time.
            return standard | (ui::GetKeyState(0x0D) < 0 ? ui::DLGC_WANTALLKEYS : 0);
        }
    } keeper;
    ui::Edit plain;
    ASSERT_TRUE(keeper.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 80, 20}, &dlg, 10));
    ASSERT_TRUE(plain.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 30, 80, 50}, &dlg, 11));
    ui::testing::SetFocusTo(keeper.GetSafeHwnd());
    ui::testing::PressKey(keeper.GetSafeHwnd(), 0x0D);
    EXPECT_EQ(dlg.oks, 0);
    // Exactly one question for one key press; the press and release together must not ask twice.
    ASSERT_EQ(keeper.enterState.size(), 1u);
    EXPECT_LT(keeper.enterState[0], 0) << "asked while Enter is down";
    EXPECT_EQ(ui::GetKeyState(0x0D), 0) << "released";
    // The counter-check: with the focus in an ordinary edit the same key does reach OnOK.
    ui::testing::SetFocusTo(plain.GetSafeHwnd());
    ui::testing::PressKey(plain.GetSafeHwnd(), 0x0D);
    EXPECT_EQ(dlg.oks, 1);
}

TEST_F(ControlsTest, CaptureAndFocusFollowTheWindow) {
    struct Focused : ui::Window {
        // Focus arrivals and losses, counted separately for each window.
        int in = 0, out = 0;
        void OnSetFocus(ui::Hwnd) override { ++in; }
        void OnKillFocus(ui::Hwnd) override { ++out; }
    } a, b;
    ASSERT_TRUE(a.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, {0, 0, 20, 20}, &host, 1));
    ASSERT_TRUE(b.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, {30, 0, 50, 20}, &host, 2));
    ui::testing::Click(b.GetSafeHwnd(), {4, 6});
    ui::Point at{4, 6};
    // ClientToScreen changes the point in place; the message position is kept in screen
    // coordinates, so the clicked point has to be converted before comparing.
    b.ClientToScreen(at);
    EXPECT_EQ(ui::GetMessagePos(), at);
    a.SetCapture();
    EXPECT_EQ(ui::GetCapture(), a.GetSafeHwnd());
    ui::ReleaseCapture();
    // Zero stands for no window holding the capture.
    EXPECT_EQ(ui::GetCapture(), 0u);
    ui::testing::SetFocusTo(a.GetSafeHwnd());
    EXPECT_EQ(a.in, 1);
}

TEST(ControlColors, ParentChoosesTextAndBackgroundOfItsControls) {
    struct Colored : ui::Dialog {
        // Records every kind of question the dialog is asked, to show at the end that the statics
        // asked as statics.
        std::vector<unsigned> asked;
        std::optional<ui::Brush> OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned kind) override {
            asked.push_back(kind);
            if (kind == ui::CTLCOLOR_DLG) return ui::Brush(ui::Rgb(0, 128, 0));
            // Checked for null before its id is read; only the control with id 7 gets special
            // colours.
            if (child && child->GetDlgCtrlID() == 7) {
                dc.SetTextColor(ui::Rgb(255, 0, 0));
                ui::LogFont big = ui::DefaultLogFont();
                big.lfHeight = 24;
                dc.SelectObject(ui::Font(big));  // the control's text takes it
                return ui::Brush(ui::Rgb(0, 0, 255));
            }
            // No brush means no opinion, and the control keeps its standard look.
            return std::nullopt;
        }
    } dlg;
    dlg.SetTemplate("colours", ui::WS_POPUP, {200, 100});
    ASSERT_TRUE(dlg.CreateModeless());
    ui::Static coloured, plain;
    ASSERT_TRUE(coloured.Create("红字", ui::WS_CHILD | ui::WS_VISIBLE, {10, 6, 90, 38}, &dlg, 7));
    ASSERT_TRUE(plain.Create("普通", ui::WS_CHILD | ui::WS_VISIBLE, {10, 40, 90, 60}, &dlg, 8));
    ui::Image img = ui::testing::Render(dlg.GetSafeHwnd());
    // (150, 80) lies to the right of both statics, which end at x = 90, so only the dialog itself
    // has painted there.
    EXPECT_EQ(img.GetPixel(150, 80), ui::Rgb(0, 128, 0));  // the dialog's own brush
    EXPECT_EQ(img.GetPixel(85, 28), ui::Rgb(0, 0, 255));   // the static's background
    // Start values outside the expected range: the first red pixel replaces both, and a bottom
    // still at -1 means that no text was found.
    int top = 99, bottom = -1;
    for (int x = 10; x < 90; ++x)
        for (int y = 6; y < 38; ++y)
            if (img.GetPixel(x, y) == ui::Rgb(255, 0, 0)) top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(bottom, 0) << "no red text";
    // The bound is well below 24 because a character's ink does not fill the whole height of its
    // font.
    EXPECT_GE(bottom - top, 16) << "drawn in the 24-pixel font the parent chose";
    EXPECT_EQ(img.GetPixel(85, 58), ui::Rgb(0, 128, 0));  // the other static keeps the standard look
    EXPECT_NE(std::find(dlg.asked.begin(), dlg.asked.end(), ui::CTLCOLOR_STATIC), dlg.asked.end());
}

namespace {
// The height of the dark ink in a picture, `inset` columns at each side left out.
int InkHeight(const ui::Image& img, int inset) {
    // Opposite start values let the first dark pixel set both ends; a picture without ink leaves
    // bottom at -1 and gives 0.
    int top = img.GetHeight(), bottom = -1;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = inset; x < img.GetWidth() - inset; ++x) {
            const ui::ColorRef c = img.GetPixel(x, y);
            // Dark means all three channels below 100, which leaves out a strong single colour and
            // the paler edges of smoothed text.
            if (ui::GetRValue(c) < 100 && ui::GetGValue(c) < 100 && ui::GetBValue(c) < 100)
                top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // Both end rows count: ink from row 5 to row 16 is 12 rows high.
    return bottom < 0 ? 0 : bottom - top + 1;
}

// Gives the reference height: the character drawn straight into a memory picture, with no control,
// frame or clipping involved.
int InkHeightOf(const ui::LogFont& font) {
    ui::MemoryDc dc(60, 40);
    dc.FillSolidRect({0, 0, 60, 40}, ui::Rgb(255, 255, 255));
    dc.SelectObject(ui::Font(font));
    dc.TextOut(4, 4, "国");
    return InkHeight(dc.GetImage(), 0);
}
}  // namespace

// The standard controls a dialog makes draw in its template's font (the
// dialog manager's WM_SETFONT), every line whole; the system's dialog font
// draws as the layer's default, and a font the dialog's code sets later is kept.
TEST(ControlFonts, ControlsOfADialogDrawInItsTemplateFont) {
    struct Page : ui::Dialog {
        ui::Static text;
        ui::Button push;
        ui::Edit edit, later;
        ui::ComboBox combo;
        ui::ListBox list;
        bool OnInitDialog() override {
            const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
            text.Create("国", child, {0, 0, 60, 40}, this, 11);
            push.Create("国", child, {0, 40, 60, 80}, this, 12);
            edit.Create("国", child, {0, 80, 60, 120}, this, 13);
            later.Create("国", child, {0, 120, 60, 160}, this, 14);
            // Set after the control is made, so it has to win over the template's font.
            later.SetFont(ui::DefaultLogFont());
            combo.Create("", child | ui::CBS_DROPDOWN, {0, 160, 60, 190}, this, 15);
            // The combo's text is drawn by its edit part, so that is where the character has to
            // go.
            combo.GetEditPart()->SetWindowText("国");
            list.Create("", child, {0, 190, 60, 230}, this, 16);
            list.AddString("国");
            return true;
        }
    };
    // The first two are the fonts treated as the system's dialog font and should look like the
    // default; the larger sizes should be drawn as asked.
    struct Case {
        const char* face;
        int points;
        bool ownFont;  // false: the controls draw in the default font
    } cases[] = {{"宋体", 9, false}, {"MS Shell Dlg", 8, false}, {"宋体", 10, true}, {"宋体", 12, true}};
    const int standard = InkHeightOf(ui::DefaultLogFont());
    for (const Case& c : cases) {
        const int expected = c.ownFont ? InkHeightOf(ui::TemplateFont(c.face, c.points)) : standard;
        if (c.ownFont) {
            // If the template's font were no taller than the default, the checks below could not
            // tell which of the two was used.
            ASSERT_GT(expected, standard) << c.points;
        }
        Page page;
        // The font is given before the dialog is created, since the controls are made during that
        // creation.
        page.SetTemplateFont(c.face, c.points);
        page.SetTemplate("", ui::WS_POPUP, {60, 230});
        ASSERT_TRUE(page.CreateModeless());
        // `later` is left out on purpose and compared with the default height afterwards, because
        // it has a font of its own.
        for (ui::Window* w : {static_cast<ui::Window*>(&page.text), static_cast<ui::Window*>(&page.push),
                              static_cast<ui::Window*>(&page.edit), static_cast<ui::Window*>(&page.combo),
                              static_cast<ui::Window*>(&page.list)})
            EXPECT_EQ(InkHeight(ui::testing::Render(w->GetSafeHwnd()), 3), expected)
                << c.face << " " << c.points << ", control " << w->GetDlgCtrlID();
        EXPECT_EQ(InkHeight(ui::testing::Render(page.later.GetSafeHwnd()), 3), standard)
            << "its own font kept";
    }
}

TEST_F(ControlsTest, ClipboardTextAndTopMostWindows) {
    ui::SetClipboardText("订单 001");
    EXPECT_EQ(ui::GetClipboardText(), "订单 001");
    // The starting state is checked first, so the change to top-most below is known to come from
    // SetTopMost.
    EXPECT_FALSE(host.IsTopMost());
    host.SetTopMost(true);
    EXPECT_TRUE(host.IsTopMost());
    EXPECT_TRUE(host.IsWindowVisible());  // kept shown across the change
    host.SetTopMost(false);
    EXPECT_FALSE(host.IsTopMost());
}

// A static's first line keeps its top row of pixels in every font its parent
// chooses (the installed face draws above the ascent it reports), and a text
// wider than the static goes on in further lines.
TEST(StaticText, FirstLineKeepsItsTopRowAndLongTextWraps) {
    struct Page : ui::Dialog {
        ui::LogFont font = ui::DefaultLogFont();
        std::optional<ui::Brush> OnCtlColor(ui::Dc& dc, ui::Window*, unsigned kind) override {
            if (kind != ui::CTLCOLOR_STATIC) return std::nullopt;
            dc.SelectObject(ui::Font(font));
            // With a transparent background and a hollow brush the static adds only its text, so
            // every dark pixel on the white page is ink.
            dc.SetBkMode(ui::TRANSPARENT);
            dc.SetTextColor(ui::Rgb(0, 0, 0));
            return ui::Brush::Hollow();
        }
    };
    // Lists the rows between top and bottom that hold ink, counted from top. The break enters each
    // row once, however many dark pixels it has.
    const auto inkRows = [](const ui::Image& img, int top, int bottom) {
        std::vector<int> rows;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < img.GetWidth(); ++x)
                if (ui::GetRValue(img.GetPixel(x, y)) < 128) {
                    rows.push_back(y - top);
                    break;
                }
        return rows;
    };
    const std::string text = "不天国";
    // Several sizes are tried because the overhang above the reported ascent can differ from one
    // size to the next.
    for (int height : {12, 13, 14, 16}) {
        SCOPED_TRACE(height);
        Page page;
        page.font.lfHeight = height;
        ui::MemoryDc free(120, 60);
        free.FillSolidRect({0, 0, 120, 60}, ui::Rgb(255, 255, 255));
        free.SelectObject(ui::Font(page.font));
        free.SetTextColor(ui::Rgb(0, 0, 0));
        // Drawn at y = 20, so ink reaching above the line's own top still lands in the picture and
        // is counted in the reference.
        free.TextOut(0, 20, text);
        const std::vector<int> whole = inkRows(free.GetImage(), 0, 60);
        ASSERT_FALSE(whole.empty());

        page.SetTemplate("", ui::WS_POPUP, {200, 120});
        ASSERT_TRUE(page.CreateModeless());
        page.SetBackgroundColor(ui::Rgb(255, 255, 255));
        ui::Static top, wrapped;
        ASSERT_TRUE(top.Create(text, ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 120, 40}, &page, 1));
        // Twelve characters about as wide as the font is high, in a width of four: at height 12
        // that is 144 pixels of text in 48, so three lines.
        ASSERT_TRUE(wrapped.Create("不天国不天国不天国不天国", ui::WS_CHILD | ui::WS_VISIBLE,
                                   {0, 40, 4 * height, 120}, &page, 2));
        const ui::Image shown = ui::testing::Render(page.GetSafeHwnd());
        const std::vector<int> rows = inkRows(shown, 0, 40);
        // Numbers of rows are compared, not positions, since the reference was drawn 20 pixels
        // down; a top row cut off would make the count one short.
        EXPECT_EQ(rows.size(), whole.size()) << "every row of the characters is drawn";
        ASSERT_FALSE(rows.empty());
        EXPECT_LE(rows.front(), 1) << "and the line starts at the top";
        const std::vector<int> lines = inkRows(shown, 40, 120);
        ASSERT_FALSE(lines.empty());
        // Two full lines end before row 2 * height, so ink at or below it belongs to a third: at
        // height 12, row 24 or later.
        EXPECT_GE(lines.back(), 2 * height) << "the long text takes three lines";
    }
}

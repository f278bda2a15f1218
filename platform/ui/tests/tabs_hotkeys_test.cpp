/*
 * Checks the hot key names and modifier conversions, the hot key control, the tab control and
 * window activation through the messages and pictures they produce. The control tests start the
 * UI, create a host dialog without showing it, put the control in it, and then send keys or clicks
 * and read the state back. Drawing is judged from a rendered image, so those tests need no screen
 * capture. The activation test is the exception: it shows two windows and waits for the window
 * system to move the input between them.
 */
#include <gtest/gtest.h>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/ui/testing.h"

using namespace platform::ui;

// In Win32 the control's flags are Shift 1, Control 2, Alt 4, while the registration modifiers are
// Alt 1, Control 2, Shift 4. Passing one set as the other would turn Shift into Alt, yet Control
// alone would still look right.
TEST(HotKeyNames, ModifierBitsTradeShiftAndAlt) {
    const struct {
        unsigned flags, mods;
    } cases[] = {{0, 0},
                 {HOTKEYF_SHIFT, MOD_SHIFT},
                 {HOTKEYF_CONTROL, MOD_CONTROL},
                 {HOTKEYF_ALT, MOD_ALT},
                 {HOTKEYF_SHIFT | HOTKEYF_ALT, MOD_SHIFT | MOD_ALT},
                 {HOTKEYF_EXT | HOTKEYF_CONTROL, MOD_CONTROL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(HotKeyFlagsToModifiers(c.flags), c.mods);
        // The extended bit describes the key and has no modifier counterpart, so it is lost on the
        // way there and cannot come back.
        EXPECT_EQ(ModifiersToHotKeyFlags(c.mods), c.flags & ~HOTKEYF_EXT);
    }
    EXPECT_EQ(HOTKEYF_SHIFT, MOD_ALT);  // the reason the swap exists
}

// The extended flag separates keys that share a code: 0x21 is Page Up with it and 9 on the number
// pad without. A code with no name gives an empty text.
TEST(HotKeyNames, LayoutNamesOfTheKeys) {
    const struct {
        unsigned vk;
        bool ext;
        const char* name;
    } cases[] = {{0x70, false, "F1"}, {0x78, false, "F9"},        {'A', false, "A"},      {'7', false, "7"},
                 {0x0D, false, "Enter"}, {0x21, true, "Page Up"}, {0x21, false, "Num 9"}, {0x11, false, "Ctrl"},
                 {0x10, false, "Shift"}, {0x12, false, "Alt"},    {0x1B, false, "Esc"},   {0xFF, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(GetKeyNameText(c.vk, c.ext), c.name);
    }
}

TEST(HotKeyCtrl, TypedKeyWithHeldModifiersBecomesTheKey) {
    InitUi();
    Dialog host;
    host.SetTemplate("host", WS_POPUP, Size{200, 60});
    host.CreateModeless();
    HotKeyCtrl ctrl;
    ctrl.Create("", WS_CHILD | WS_VISIBLE, {5, 5, 150, 25}, &host, 2004);
    ctrl.SetHotKey(0x71, 0);
    EXPECT_EQ(ctrl.GetKeyText(), "F2");
    // The control learns of held modifiers from the key messages themselves: 0x11 is Ctrl, and it
    // counts as held until its WM_KEYUP.
    ctrl.SendMessage(WM_KEYDOWN, 0x11, 1);
    ctrl.SendMessage(WM_KEYDOWN, 'B', 1);
    // Releasing Ctrl leaves the finished combination in place, but the next key is then typed
    // without it, which is why the last text has no "Ctrl + ".
    ctrl.SendMessage(WM_KEYUP, 0x11, 1);
    EXPECT_EQ(ctrl.GetHotKeyCode(), unsigned('B'));
    EXPECT_EQ(ctrl.GetHotKeyFlags(), HOTKEYF_CONTROL);
    EXPECT_EQ(ctrl.GetKeyText(), "Ctrl + B");
    // The lParam of 1 is just a repeat count without the extended bit (bit 24), so the control has
    // to derive the bit from the key code.
    ctrl.SendMessage(WM_KEYDOWN, 0x22, 1);  // navigation keys carry the extended bit
    EXPECT_EQ(ctrl.GetKeyText(), "Page Down");
}

namespace {
// The rows of the control's picture that hold dark (text) pixels.
int InkRows(const Image& picture) {
    // A row counts once however many dark pixels it has, so the result follows the height of the
    // text and not its length. The margins of two rows and three columns keep a border out of the
    // count.
    int rows = 0;
    for (int y = 2; y < picture.GetHeight() - 2; ++y)
        for (int x = 3; x < picture.GetWidth() - 3; ++x)
            if (GetRValue(picture.GetPixel(x, y)) < 100) {
                ++rows;
                break;
            }
    return rows;
}
}  // namespace

// The key text is drawn in the font the control was given.
TEST(HotKeyCtrl, DrawsItsTextInTheFontGiven) {
    InitUi();
    Dialog host;
    host.SetTemplate("host", WS_POPUP, Size{220, 80});
    host.CreateModeless();
    HotKeyCtrl ctrl;
    ctrl.Create("", WS_CHILD | WS_VISIBLE, {5, 5, 205, 65}, &host, 2005);
    ctrl.SetHotKey('K', HOTKEYF_CONTROL);
    PumpMessages();
    // Measured instead of written as a constant, because the default font's height depends on the
    // fonts installed.
    const int standard = InkRows(platform::ui::testing::Render(ctrl.GetSafeHwnd()));
    LogFont big;
    big.lfHeight = 40;
    big.SetFaceName("宋体");
    ctrl.SetFont(big);
    PumpMessages();
    EXPECT_EQ(ctrl.GetFont().lfHeight, 40);
    EXPECT_GT(InkRows(platform::ui::testing::Render(ctrl.GetSafeHwnd())), standard + 10);
}

TEST(HotKeyCtrl, RulesReplaceAnInvalidCombination) {
    InitUi();
    Dialog host;
    host.SetTemplate("host", WS_POPUP, Size{200, 60});
    host.CreateModeless();
    HotKeyCtrl ctrl;
    ctrl.Create("", WS_CHILD | WS_VISIBLE, {5, 5, 150, 25}, &host, 2005);
    // Forbids each pairing of Shift, Ctrl and Alt and all three together, with Control as the
    // replacement. No modifier and a single one stay allowed: Alt with F9 is kept, while Shift and
    // Alt with F9 become Ctrl with F9.
    ctrl.SetRules(HKCOMB_SC | HKCOMB_SA | HKCOMB_CA | HKCOMB_SCA, HOTKEYF_CONTROL);
    const struct {
        std::vector<unsigned> held;
        unsigned flags;
    } cases[] = {{{}, 0u},
                 {{0x12}, HOTKEYF_ALT},
                 {{0x10}, HOTKEYF_SHIFT},
                 {{0x10, 0x12}, HOTKEYF_CONTROL},
                 {{0x11, 0x12}, HOTKEYF_CONTROL},
                 {{0x10, 0x11, 0x12}, HOTKEYF_CONTROL}};
    for (const auto& c : cases) {
        for (unsigned k : c.held) ctrl.SendMessage(WM_KEYDOWN, k, 1);
        ctrl.SendMessage(WM_KEYDOWN, 0x78, 1);
        // Without the releases the modifiers of one case would still be held in the next.
        for (unsigned k : c.held) ctrl.SendMessage(WM_KEYUP, k, 1);
        EXPECT_EQ(ctrl.GetHotKeyFlags(), c.flags) << c.held.size();
        EXPECT_EQ(ctrl.GetHotKeyCode(), 0x78u);
    }
}

namespace {
// Keeps the notifications in order of arrival and still passes each on to the dialog's own
// handling.
struct TabHost : Dialog {
    std::vector<std::pair<WParam, LParam>> notes;
    LResult WindowProc(const Message& m) override {
        if (m.id == WM_NOTIFY) notes.emplace_back(m.wParam, m.lParam);
        return Dialog::WindowProc(m);
    }
};
// The size equals the item size set in the tab test, so the picture fills its tab.
Image Solid(ColorRef c) {
    Image img = Image::Create(135, 80, false);
    MemoryDc dc(img);
    dc.FillSolidRect({0, 0, 135, 80}, c);
    return dc.GetImage();
}
}  // namespace

TEST(TabCtrl, ClickSelectsAndNotifiesSetCurSelDoesNot) {
    InitUi();
    TabHost host;
    host.SetTemplate("tabs", WS_POPUP, Size{600, 120});
    host.CreateModeless();
    TabCtrl tabs;
    tabs.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 600, 100}, &host, 2003);
    tabs.SetItemSize({135, 80});
    for (int i = 0; i < 4; ++i) tabs.InsertItem(i, "", Solid(Rgb(10 * i, 0, 0)));
    EXPECT_EQ(tabs.GetCurSel(), 0);
    // Tabs are 135 wide, so x 300 falls in the third, which runs from 270 to 405. In the next
    // check y 90 is inside the control but below the 80-high tabs, so nothing is hit.
    EXPECT_EQ(tabs.HitTest({300, 10}), 2);
    EXPECT_EQ(tabs.HitTest({300, 90}), -1);
    platform::ui::testing::Click(tabs.GetSafeHwnd(), {300, 10});
    PumpMessages();
    EXPECT_EQ(tabs.GetCurSel(), 2);
    // Exactly one note also proves that inserting the tabs, which selected the first, sent none.
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0].first, 2003u);
    // The code travels in lParam itself, not behind a pointer to a header as in Win32.
    EXPECT_EQ(host.notes[0].second, TCN_SELCHANGE);
    // Returns the previous selection, or -1 for an index out of range; neither call notifies the
    // host.
    EXPECT_EQ(tabs.SetCurSel(3), 2);
    EXPECT_EQ(tabs.SetCurSel(9), -1);
    EXPECT_EQ(host.notes.size(), 1u);
    tabs.SetItemImage(1, Solid(Rgb(0, 200, 0)));
    const Image shot = platform::ui::testing::Render(tabs.GetSafeHwnd());
    // The second tab starts at x 135, so this point lies 20 pixels inside it.
    EXPECT_EQ(shot.GetPixel(135 + 20, 20), Rgb(0, 200, 0));
    tabs.DeleteAllItems();
    EXPECT_EQ(tabs.GetCurSel(), -1);
}

TEST(WindowActivation, TopLevelWindowsHearWhenTheyGainAndLoseTheInput) {
    InitUi();
    struct Top : Dialog {
        std::vector<WParam> seen;
        LResult WindowProc(const Message& m) override {
            if (m.id == WM_ACTIVATE) seen.push_back(m.wParam);
            return Dialog::WindowProc(m);
        }
    } a, b;
    a.SetTemplate("a", WS_POPUP, Size{100, 100});
    b.SetTemplate("b", WS_POPUP, Size{100, 100});
    a.CreateModeless();
    b.CreateModeless();
    a.ShowWindow(SW_SHOW);
    b.ShowWindow(SW_SHOW);
    a.SetForegroundWindow();
    // Activation arrives from the window system in its own time, hence the wait. The last entry is
    // checked because showing the windows may already have activated them. This has to be an
    // ASSERT: the next wait calls a.seen.back(), which needs a non-empty list.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !a.seen.empty() && a.seen.back() == WA_ACTIVE; },
                                  std::chrono::seconds(5)));
    b.SetForegroundWindow();
    EXPECT_TRUE(PumpMessagesUntil([&] { return a.seen.back() == WA_INACTIVE; }, std::chrono::seconds(5)));
    EXPECT_TRUE(PumpMessagesUntil([&] { return !b.seen.empty() && b.seen.back() == WA_ACTIVE; },
                                  std::chrono::seconds(5)));
}

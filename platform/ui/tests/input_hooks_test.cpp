#include <gtest/gtest.h>

#include <QGuiApplication>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/server_keys.h"
#include "platform/ui/testing.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace platform::ui;

namespace {

bool g_refused = false;
int OnError(Display*, XErrorEvent* e) {
    if (e->error_code == BadAccess) g_refused = true;
    return 0;
}

// Whether another X client may grab the key now.
bool OtherClientCanGrab(unsigned mask, KeySym sym) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    g_refused = false;
    auto previous = XSetErrorHandler(OnError);
    const KeyCode code = XKeysymToKeycode(d, sym);
    XGrabKey(d, code, mask, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    XUngrabKey(d, code, mask, DefaultRootWindow(d));
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return !g_refused;
}

// Counts the keys that reach it past the hooks.
class KeyCounter : public Button {
public:
    int keys = 0;

protected:
    void OnKeyDown(unsigned, unsigned, unsigned) override { ++keys; }
};

// Records the hot keys that reach it.
class HotKeyWindow : public Dialog {
public:
    std::vector<std::pair<WParam, LParam>> got;
    LResult WindowProc(const Message& m) override {
        if (m.id == WM_HOTKEY) got.emplace_back(m.wParam, m.lParam);
        return Dialog::WindowProc(m);
    }
};

}  // namespace

// A control's own hook runs first; what it does not swallow goes on to the
// hooks of the page and the host around it, innermost first.
TEST(PreTranslateHooks, EachWindowsHookFromTheInnermostOutward) {
    InitUi();
    Dialog host, page(&host);
    host.SetTemplate("host", WS_POPUP, Size{200, 100});
    page.SetTemplate("", WS_CHILD | WS_VISIBLE, Size{150, 80});
    ASSERT_TRUE(host.CreateModeless());
    ASSERT_TRUE(page.CreateModeless());
    KeyCounter button;
    ASSERT_TRUE(button.Create("b", WS_CHILD | WS_VISIBLE, {0, 0, 40, 20}, &page, 5));
    host.ShowWindow(SW_SHOW);
    std::vector<std::string> seen;
    auto hookOf = [&](const char* name, unsigned swallows) {
        return [&seen, name, swallows](const Message& m) {
            if (m.id != WM_KEYDOWN) return false;
            seen.push_back(name);
            return m.wParam == swallows;
        };
    };
    SetPreTranslateHook(&host, hookOf("host", 'H'));
    SetPreTranslateHook(&page, hookOf("page", 'P'));
    SetPreTranslateHook(&button, hookOf("button", 9));
    const struct {
        unsigned vk;
        std::vector<std::string> seen;
        int delivered;
    } cases[] = {
        {9, {"button"}, 0},                    // the control's hook takes Tab
        {'P', {"button", "page"}, 0},          // the page's hook takes its key
        {'H', {"button", "page", "host"}, 0},  // and the host its own
        {'X', {"button", "page", "host"}, 1},  // nobody's: the control gets it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        seen.clear();
        button.keys = 0;
        platform::ui::testing::PressKey(button.GetSafeHwnd(), c.vk);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(button.keys, c.delivered);
    }
    // A hook that removes itself while it runs hands the key on as it answered.
    SetPreTranslateHook(&page, [&](const Message&) {
        SetPreTranslateHook(&page, nullptr);
        seen.push_back("gone");
        return false;
    });
    seen.clear();
    platform::ui::testing::PressKey(button.GetSafeHwnd(), 'X');
    EXPECT_EQ(seen, (std::vector<std::string>{"button", "gone", "host"}));
    seen.clear();
    platform::ui::testing::PressKey(button.GetSafeHwnd(), 'X');
    EXPECT_EQ(seen, (std::vector<std::string>{"button", "host"}));
    SetPreTranslateHook(&button, nullptr);
    SetPreTranslateHook(&host, nullptr);
}

// On an X display a registered key is the session's: another program cannot
// take it until it is unregistered, and a key another program holds fails.
TEST(GlobalHotKeyX11, FirstRegistrationWinsAcrossPrograms) {
    InitUi();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X display";
    Dialog w;
    w.SetTemplate("hot", WS_POPUP, Size{10, 10});
    w.CreateModeless();
    ASSERT_TRUE(RegisterHotKey(w.GetSafeHwnd(), 1, MOD_CONTROL | MOD_ALT, 'K'));
    EXPECT_FALSE(OtherClientCanGrab(ControlMask | Mod1Mask, XK_k));
    ASSERT_TRUE(UnregisterHotKey(w.GetSafeHwnd(), 1));
    EXPECT_TRUE(OtherClientCanGrab(ControlMask | Mod1Mask, XK_k));

    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    const KeyCode code = XKeysymToKeycode(other, XK_j);
    XGrabKey(other, code, ControlMask, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    EXPECT_FALSE(RegisterHotKey(w.GetSafeHwnd(), 2, MOD_CONTROL, 'J'));
    EXPECT_EQ(GetLastHotKeyError(), kHotKeyAlreadyRegistered);
    XCloseDisplay(other);
}

// A destroyed window's keys go with it, as on the system: nothing is left to
// unregister, and on an X display another program may take the key at once.
TEST(GlobalHotKeyX11, ADestroyedWindowsKeysGoWithIt) {
    InitUi();
    const bool x11 = QGuiApplication::platformName() == "xcb";
    Dialog w;
    w.SetTemplate("hot", WS_POPUP, Size{10, 10});
    ASSERT_TRUE(w.CreateModeless());
    const Hwnd gone = w.GetSafeHwnd();
    ASSERT_TRUE(RegisterHotKey(gone, 1, MOD_CONTROL | MOD_ALT, 'L'));
    ASSERT_TRUE(RegisterHotKey(gone, 2, MOD_SHIFT, 0x77));  // F8
    if (x11) {
        ASSERT_FALSE(OtherClientCanGrab(ControlMask | Mod1Mask, XK_l));
    }
    w.DestroyWindow();
    if (x11) {
        EXPECT_TRUE(OtherClientCanGrab(ControlMask | Mod1Mask, XK_l));
        EXPECT_TRUE(OtherClientCanGrab(ShiftMask, XK_F8));
    }
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(UnregisterHotKey(gone, id));
        EXPECT_EQ(GetLastHotKeyError(), kHotKeyNotRegistered);
    }
}

// A key pressed on the X server, with no window of the program active, reaches
// the registering window as WM_HOTKEY; unregistered, it reaches it no more.
TEST(GlobalHotKeyX11, AKeyPressedOnTheServerArrivesAsHotKey) {
    InitUi();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X display";
    int event = 0, error = 0, major = 0, minor = 0;
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_TRUE(probe);
    const bool xtest = XTestQueryExtension(probe, &event, &error, &major, &minor);
    XCloseDisplay(probe);
    if (!xtest) GTEST_SKIP() << "the X server has no XTest";
    HotKeyWindow w;
    w.SetTemplate("hot", WS_POPUP, Size{10, 10});
    w.CreateModeless();  // never shown: the key is the session's, not a window's
    constexpr unsigned kF9 = 0x78;
    ASSERT_TRUE(RegisterHotKey(w.GetSafeHwnd(), 7, MOD_CONTROL | MOD_SHIFT, kF9));
    ASSERT_TRUE(RegisterHotKey(w.GetSafeHwnd(), 8, 0, 'K'));
    EXPECT_TRUE(platform::ui::testing::PressKeyOnServer(MOD_CONTROL | MOD_SHIFT, kF9));
    EXPECT_TRUE(platform::ui::testing::PressKeyOnServer(0, 'K'));
    EXPECT_FALSE(platform::ui::testing::PressKeyOnServer(MOD_CONTROL, kF9)) << "other modifiers: not the key registered";
    PumpMessagesFor(std::chrono::milliseconds(100));
    const std::vector<std::pair<WParam, LParam>> expected = {
        {7, LParam(MOD_CONTROL | MOD_SHIFT | (kF9 << 16))}, {8, LParam('K' << 16)}};
    EXPECT_EQ(w.got, expected);

    ASSERT_TRUE(UnregisterHotKey(w.GetSafeHwnd(), 8));
    EXPECT_FALSE(platform::ui::testing::PressKeyOnServer(0, 'K'));
    EXPECT_EQ(w.got.size(), 2u);
    UnregisterHotKey(w.GetSafeHwnd(), 7);
}

namespace {

// A key pressed and released on the X server's keyboard.
void TapOnServer(KeySym sym) {
    Display* keyboard = XOpenDisplay(nullptr);
    if (!keyboard) return;
    const KeyCode code = XKeysymToKeycode(keyboard, sym);
    XTestFakeKeyEvent(keyboard, code, True, CurrentTime);
    XTestFakeKeyEvent(keyboard, code, False, CurrentTime);
    XSync(keyboard, False);
    XCloseDisplay(keyboard);
}

// A dialog whose input hook counts the keys it sees while its message box is
// up and after; the keys come from the X server's keyboard.
class BoxOwner : public Dialog {
public:
    int answer = 0;
    int keysUnderTheBox = 0, keysAfter = 0;

protected:
    bool OnInitDialog() override {
        SetInputPreTranslateHook(this, [this](const Message& m) {
            if (m.id == WM_KEYDOWN || m.id == WM_KEYUP) ++(boxUp_ ? keysUnderTheBox : keysAfter);
            return false;
        });
        PostMessage(WM_USER + 1);
        return true;
    }
    void OnDestroy() override {
        SetInputPreTranslateHook(this, nullptr);
        Dialog::OnDestroy();
    }
    void OnTimer(std::uintptr_t id) override {
        KillTimer(id);
        if (id == 1) {  // on the box
            TapOnServer(XK_a);
            TapOnServer(XK_Return);
        } else if (id == 2) {  // on the dialog again
            TapOnServer(XK_b);
            SetTimer(3, 300);
        } else {
            EndDialog(IDCANCEL);
        }
    }
    LResult WindowProc(const Message& m) override {
        if (m.id != WM_USER + 1) return Dialog::WindowProc(m);
        boxUp_ = true;
        SetTimer(1, 300);
        answer = MessageBox(GetSafeHwnd(), "keys", "box over the dialog", MB_OKCANCEL);
        boxUp_ = false;
        SetTimer(2, 300);
        return 0;
    }

private:
    bool boxUp_ = false;
};

}  // namespace

// A message box takes its own keys in its own loop, as the system's does: its
// owner's hooks see none of them (and cannot swallow one), and see the
// owner's own keys again once the box has gone.
TEST(ToolkitBoxX11, AMessageBoxsKeysReachNoneOfItsOwnersHooks) {
    InitUi();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X display";
    BoxOwner d;
    d.SetTemplate("box owner", WS_POPUP | WS_CAPTION, Size{200, 100});
    d.DoModal();
    EXPECT_EQ(d.answer, IDOK);
    EXPECT_EQ(d.keysUnderTheBox, 0);
    EXPECT_GT(d.keysAfter, 0);
}

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_hooks.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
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

}  // namespace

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

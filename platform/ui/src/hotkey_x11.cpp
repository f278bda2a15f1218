/*
 * Takes global hot keys by passive grabs on the X root window and reports their presses through
 * one handler. A successful grab is entered in the shared Grabs map under its key code and
 * modifier mask; the native event filter looks up incoming presses there and passes the original
 * modifiers and virtual key on. PressOnServer fakes a press and watches the filter's counter to
 * learn whether it came back.
 */
#include "hotkey_x11.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <chrono>
#include <map>
#include <utility>
#include <vector>

#include "platform/ui/app.h"

// Last: Xlib's macros would break the toolkit's and the layer's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace platform::ui::detail {

namespace {

// The system's modifier flags (input_hooks.h).
constexpr unsigned MOD_ALT = 1, MOD_CONTROL = 2, MOD_SHIFT = 4, MOD_WIN = 8;

// Null before the application object exists or when the toolkit runs on a platform other than X11;
// callers must check.
Display* X11Display() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Letters map to the lower-case symbols: 'C' gives XK_a + 2, which is XK_c. NoSymbol marks a key
// that cannot be grabbed or pressed here.
KeySym KeySymOf(unsigned vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x7B) return XK_F1 + (vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    switch (vk) {
        case 0x08: return XK_BackSpace;
        case 0x09: return XK_Tab;
        case 0x0D: return XK_Return;
        case 0x1B: return XK_Escape;
        case 0x20: return XK_space;
        case 0x21: return XK_Prior;
        case 0x22: return XK_Next;
        case 0x23: return XK_End;
        case 0x24: return XK_Home;
        case 0x25: return XK_Left;
        case 0x26: return XK_Up;
        case 0x27: return XK_Right;
        case 0x28: return XK_Down;
        case 0x2D: return XK_Insert;
        case 0x2E: return XK_Delete;
        default: return NoSymbol;
    }
}

// Takes Alt to be Mod1 and the Win key to be Mod4, the usual X modifier layout.
unsigned MaskOf(unsigned mods) {
    unsigned mask = 0;
    if (mods & MOD_ALT) mask |= Mod1Mask;
    if (mods & MOD_CONTROL) mask |= ControlMask;
    if (mods & MOD_SHIFT) mask |= ShiftMask;
    if (mods & MOD_WIN) mask |= Mod4Mask;
    return mask;
}

// Caps Lock and Num Lock must not hide a press: each key is grabbed with them too.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// The state bits that count when a press is matched; lock and mouse button bits are left out.
constexpr unsigned kRelevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

bool g_failed = false;
// X reports a refused grab as an asynchronous error, not as a return value, so the handler leaves
// its finding in g_failed. Returning keeps the process alive, where Xlib's default handler would
// end it.
int OnGrabError(Display*, XErrorEvent* e) {
    if (e->error_code == BadAccess) g_failed = true;
    return 0;
}

struct Grabs : QAbstractNativeEventFilter {
    // The mask is stored without lock bits, so one entry serves all four grabbed variants.
    std::map<std::pair<unsigned, unsigned>, std::pair<unsigned, unsigned>> keys;  // (keycode, mask) -> (mods, vk)
    std::function<void(unsigned, unsigned)> handler;
    bool installed = false;
    unsigned delivered = 0;  // grabbed presses seen

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by another client, so it is masked off before the
        // type is compared.
        if ((ev->response_type & ~0x80) != XCB_KEY_PRESS) return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(ev);
        // With Num Lock on, Ctrl arrives as ControlMask | Mod2Mask; the mask reduces it to
        // ControlMask, the form used as the map's key.
        auto it = keys.find({key->detail, key->state & kRelevant});
        if (it == keys.end()) return false;
        // Counted even when no handler is set, since PressOnServer waits on this number.
        ++delivered;
        if (handler) handler(it->second.first, it->second.second);
        return true;
    }
};

// The filter goes in at the first call made while an application exists, so a handler may be set
// before that. The object is never deleted.
Grabs& TheGrabs() {
    static Grabs* grabs = new Grabs;
    if (!grabs->installed && qApp) {
        qApp->installNativeEventFilter(grabs);
        grabs->installed = true;
    }
    return *grabs;
}

}  // namespace

GrabResult GrabGlobalKey(unsigned modifiers, unsigned vk) {
    Display* d = X11Display();
    const KeySym sym = KeySymOf(vk);
    if (!d || sym == NoSymbol) return GrabResult::NoDisplay;
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) return GrabResult::NoDisplay;
    const unsigned mask = MaskOf(modifiers);
    const ::Window root = DefaultRootWindow(d);
    // Brings in errors of earlier requests first, so that they reach the previous handler and are
    // not taken for a failed grab.
    XSync(d, False);
    g_failed = false;
    auto previous = XSetErrorHandler(OnGrabError);
    for (unsigned lock : kLockVariants) XGrabKey(d, code, mask | lock, root, True, GrabModeAsync, GrabModeAsync);
    // The grabs must be answered while OnGrabError is still in place; without this wait g_failed
    // could be read too early.
    XSync(d, False);
    XSetErrorHandler(previous);
    if (g_failed) {
        // Another program holds the key: give back the variants we got.
        for (unsigned lock : kLockVariants) XUngrabKey(d, code, mask | lock, root);
        XSync(d, False);
        return GrabResult::Taken;
    }
    TheGrabs().keys[{code, mask}] = {modifiers, vk};
    return GrabResult::Grabbed;
}

// Needs the same modifiers and key as the grab, because both the X requests and the map entry are
// found by key code and mask.
void UngrabGlobalKey(unsigned modifiers, unsigned vk) {
    Display* d = X11Display();
    const KeySym sym = KeySymOf(vk);
    if (!d || sym == NoSymbol) return;
    const KeyCode code = XKeysymToKeycode(d, sym);
    const unsigned mask = MaskOf(modifiers);
    for (unsigned lock : kLockVariants) XUngrabKey(d, code, mask | lock, DefaultRootWindow(d));
    XSync(d, False);
    TheGrabs().keys.erase({code, mask});
}

int PressOnServer(unsigned modifiers, unsigned vk) {
    const KeySym sym = KeySymOf(vk);
    if (!X11Display() || sym == NoSymbol) return -1;
    Display* keyboard = XOpenDisplay(DisplayString(X11Display()));
    if (!keyboard) return -1;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(keyboard, &event, &error, &major, &minor)) {
        XCloseDisplay(keyboard);
        return -1;
    }
    // Modifiers go down before the key and come up after it: Ctrl+Shift+A presses Control, Shift,
    // A and releases A, Shift, Control.
    std::vector<KeyCode> down;
    const std::pair<unsigned, KeySym> held[] = {
        {MOD_CONTROL, XK_Control_L}, {MOD_SHIFT, XK_Shift_L}, {MOD_ALT, XK_Alt_L}, {MOD_WIN, XK_Super_L}};
    for (const auto& [mod, key] : held)
        if (modifiers & mod) down.push_back(XKeysymToKeycode(keyboard, key));
    down.push_back(XKeysymToKeycode(keyboard, sym));
    // Read before the press is sent, so that any later change of the counter means a grabbed press
    // arrived.
    const unsigned before = TheGrabs().delivered;
    for (KeyCode k : down) XTestFakeKeyEvent(keyboard, k, True, CurrentTime);
    for (auto k = down.rbegin(); k != down.rend(); ++k) XTestFakeKeyEvent(keyboard, *k, False, CurrentTime);
    XSync(keyboard, False);
    XCloseDisplay(keyboard);
    // The press comes in on the toolkit's own connection, so messages have to be handled during
    // the wait, which lasts up to two seconds.
    const bool arrived =
        PumpMessagesUntil([&] { return TheGrabs().delivered != before; }, std::chrono::milliseconds(2000));
    PumpMessages();  // the WM_HOTKEY it posted
    return arrived ? 1 : 0;
}

// Replaces the previous handler. With an empty one, grabbed presses are still counted and kept
// from the toolkit.
void SetGlobalKeyHandler(std::function<void(unsigned, unsigned)> handler) {
    TheGrabs().handler = std::move(handler);
}

}  // namespace platform::ui::detail

#include "platform/ui/input_hooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <map>
#include <vector>
#include <utility>

#include "host.h"
#include "hotkey_x11.h"
#include "platform/ui/app.h"
#include "platform/ui/server_keys.h"

namespace platform::ui {

namespace {

struct HotKey {
    Hwnd hwnd;
    int id;
};

unsigned ModifiersOf(Qt::KeyboardModifiers m) {
    unsigned mods = 0;
    if (m & Qt::AltModifier) mods |= MOD_ALT;
    if (m & Qt::ControlModifier) mods |= MOD_CONTROL;
    if (m & Qt::ShiftModifier) mods |= MOD_SHIFT;
    if (m & Qt::MetaModifier) mods |= MOD_WIN;
    return mods;
}

// One filter on the application sees every input event before its widget.
class InputFilter : public QObject {
public:
    std::map<Hwnd, PreTranslateHook> hooks;
    std::map<std::pair<unsigned, unsigned>, HotKey> hotKeys;  // (modifiers, vk) -> owner

    bool FireHotKey(unsigned mods, unsigned vk) {
        auto it = hotKeys.find({mods, vk});
        if (it == hotKeys.end()) return false;
        if (!detail::HandleExists(it->second.hwnd)) {
            hotKeys.erase(it);
            return false;
        }
        return PostMessage(it->second.hwnd, WM_HOTKEY, WParam(it->second.id), LParam(mods | (vk << 16)));
    }

    std::map<Hwnd, PreTranslateHook> inputHooks;  // every input message

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        const bool basic = type == QEvent::KeyPress || type == QEvent::MouseMove;
        if (!basic && (inputHooks.empty() || (type != QEvent::KeyRelease && type != QEvent::MouseButtonPress &&
                                              type != QEvent::MouseButtonRelease)))
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        // The same event propagating to a parent was seen at its first widget.
        if (event == last_ && lastWidget_ && widget != lastWidget_ && widget->isAncestorOf(lastWidget_)) return false;
        last_ = event;
        lastWidget_ = widget;
        Message msg;
        msg.hwnd = detail::HandleOf(widget);
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            auto* e = static_cast<QKeyEvent*>(event);
            const unsigned vk = detail::VirtualKey(e->key());
            // A combo's list takes Enter as it closes, before the press itself
            // comes to the list, hidden by then: that press is the list's, as
            // on the system, and never a hot key the close-up brought back.
            const QWidget* top = widget->window();
            if (type == QEvent::KeyPress && top->windowType() == Qt::Popup && !top->isVisible()) return true;
            if (type == QEvent::KeyPress && vk && !e->isAutoRepeat() && FireHotKey(ModifiersOf(e->modifiers()), vk))
                return true;
            msg.id = type == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
            msg.wParam = vk;
            msg.lParam = 1;
        } else {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->position().toPoint();
            const bool right = e->button() == Qt::RightButton;
            msg.id = type == QEvent::MouseMove            ? WM_MOUSEMOVE
                     : type == QEvent::MouseButtonPress ? (right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN)
                                                        : (right ? WM_RBUTTONUP : WM_LBUTTONUP);
            msg.wParam = detail::KeyFlags(e->buttons(), e->modifiers());
            msg.lParam = MakeLParam(p.x(), p.y());
        }
        // A toolkit box over a window (a message box, a file dialog) runs a
        // loop of its own on the system, which hands its input to no window's
        // hooks: they are not its owner's to see or swallow.
        const QWidget* box = widget->window();
        if (box->windowType() == Qt::Dialog && !detail::OwnHandle(box)) return false;
        if (!msg.hwnd) return false;
        // From the innermost window with a hook outward, as the system's
        // PreTranslateMessage walks the window's parents: a hook that returns
        // true swallows the message, false hands it to the next one out. A
        // dialog's input hook sees every input message, the others key-down
        // and mouse-move only. Hooks may remove hooks and windows: the chain
        // is taken first and each hook looked up again before it runs.
        std::vector<Hwnd> chain;
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if (const Hwnd h = detail::OwnHandle(w)) chain.push_back(h);
        }
        for (Hwnd top : chain) {
            for (auto table : {&InputFilter::inputHooks, &InputFilter::hooks}) {
                if (table == &InputFilter::hooks && !basic) continue;
                auto it = (this->*table).find(top);
                if (it == (this->*table).end()) continue;
                PreTranslateHook hook = it->second;  // the hook may remove itself
                if (hook(msg)) return true;
            }
        }
        return false;
    }

private:
    QEvent* last_ = nullptr;
    QPointer<QWidget> lastWidget_;
};

InputFilter* g_filter = nullptr;  // UI thread; made at the first use

InputFilter& Filter() {
    detail::EnsureApp();
    static InputFilter* filter = [] {
        auto* f = new InputFilter;
        qApp->installEventFilter(f);
        detail::SetGlobalKeyHandler([f](unsigned mods, unsigned vk) { f->FireHotKey(mods, vk); });
        g_filter = f;
        return f;
    }();
    return *filter;
}

thread_local int lastHotKeyError = 0;

bool FailHotKey(int code) {
    lastHotKeyError = code;
    return false;
}

}  // namespace

namespace {
void SetHookIn(std::map<Hwnd, PreTranslateHook> InputFilter::*table, Window* top, PreTranslateHook hook) {
    if (!top || !top->GetSafeHwnd()) return;
    auto& hooks = Filter().*table;
    if (hook)
        hooks[top->GetSafeHwnd()] = std::move(hook);
    else
        hooks.erase(top->GetSafeHwnd());
}
}  // namespace

void SetPreTranslateHook(Window* top, PreTranslateHook hook) { SetHookIn(&InputFilter::hooks, top, std::move(hook)); }

void SetInputPreTranslateHook(Window* top, PreTranslateHook hook) {
    SetHookIn(&InputFilter::inputHooks, top, std::move(hook));
}

bool RegisterHotKey(Hwnd hwnd, int id, unsigned modifiers, unsigned vk) {
    if (!detail::AppMade()) return FailHotKey(kHotKeyInvalidWindow);
    if (!IsUiThread()) {
        bool ok = false;
        int error = 0;
        RunOnUiThreadAndWait([&] {
            ok = RegisterHotKey(hwnd, id, modifiers, vk);
            error = lastHotKeyError;
        });
        lastHotKeyError = error;
        return ok;
    }
    if (!detail::LookupWindow(hwnd)) return FailHotKey(kHotKeyInvalidWindow);
    if (vk == 0 || vk > 0xFE || (modifiers & ~(MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN | 0x4000u)))
        return FailHotKey(kHotKeyInvalidKey);
    modifiers &= ~0x4000u;  // MOD_NOREPEAT: repeats are never delivered here
    auto& f = Filter();
    auto it = f.hotKeys.find({modifiers, vk});
    if (it != f.hotKeys.end() && detail::HandleExists(it->second.hwnd) &&
        !(it->second.hwnd == hwnd && it->second.id == id))
        return FailHotKey(kHotKeyAlreadyRegistered);
    const bool again = it != f.hotKeys.end() && it->second.hwnd == hwnd && it->second.id == id;
    // On an X display the key is taken for the whole session; another program may hold it.
    if (!again && detail::GrabGlobalKey(modifiers, vk) == detail::GrabResult::Taken)
        return FailHotKey(kHotKeyAlreadyRegistered);
    for (auto k = f.hotKeys.begin(); k != f.hotKeys.end();) {
        if (k->second.hwnd == hwnd && k->second.id == id && k->first != std::make_pair(modifiers, vk)) {
            detail::UngrabGlobalKey(k->first.first, k->first.second);
            k = f.hotKeys.erase(k);
        } else {
            ++k;
        }
    }
    f.hotKeys[{modifiers, vk}] = HotKey{hwnd, id};
    lastHotKeyError = 0;
    return true;
}

bool UnregisterHotKey(Hwnd hwnd, int id) {
    if (!detail::AppMade()) return false;
    if (!IsUiThread()) {
        bool ok = false;
        RunOnUiThreadAndWait([&] { ok = UnregisterHotKey(hwnd, id); });
        return ok;
    }
    auto& f = Filter();
    for (auto k = f.hotKeys.begin(); k != f.hotKeys.end(); ++k)
        if (k->second.hwnd == hwnd && k->second.id == id) {
            detail::UngrabGlobalKey(k->first.first, k->first.second);
            f.hotKeys.erase(k);
            return true;
        }
    return FailHotKey(kHotKeyNotRegistered);
}

namespace detail {
void ReleaseHotKeys(Hwnd hwnd) {
    if (!g_filter) return;
    auto& keys = g_filter->hotKeys;
    for (auto k = keys.begin(); k != keys.end();) {
        if (k->second.hwnd == hwnd) {
            UngrabGlobalKey(k->first.first, k->first.second);
            k = keys.erase(k);
        } else {
            ++k;
        }
    }
}
}  // namespace detail

int GetLastHotKeyError() {
    return lastHotKeyError;
}

namespace testing {
bool PressHotKey(unsigned modifiers, unsigned vk) {
    return Filter().FireHotKey(modifiers, vk);
}

bool PressKeyOnServer(unsigned modifiers, unsigned vk) {
    Filter();  // the grabbed presses have their handler
    const int pressed = detail::PressOnServer(modifiers, vk);
    if (pressed < 0) return PressHotKey(modifiers, vk);
    return pressed == 1;
}
}  // namespace testing

}  // namespace platform::ui

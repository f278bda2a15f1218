/*
 * Asks the user a question in a modal box and returns the id of the button pressed. MessageBox
 * packs its arguments into one call record and has showBox run on the UI thread while the caller
 * waits. showBox gives a pending quit, an installed hook and a platform without a display their
 * turn, in that order, before it builds a real box. The flags carry three separate fields:
 * buttons, icon and default button.
 */
#include "platform/ui/msgbox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <mutex>

#include "internal.h"
#include "platform/ui/app.h"
#include "platform/ui/quit.h"

namespace platform::ui {

namespace {

std::mutex g_hookMutex;
MessageBoxHook g_hook;

struct Choice {
    QMessageBox::StandardButton button;
    int id;
};

// The order of the entries matters: defaultAnswer counts along it, and showBox falls back to the
// first one. An unknown button type yields a lone OK, so the list is never empty.
std::vector<Choice> buttonsOf(unsigned flags) {
    using B = QMessageBox::StandardButton;
    switch (flags & 0x0F) {
        case MB_OKCANCEL:
            return {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{B::Yes, IDYES}, {B::No, IDNO}};
        case MB_RETRYCANCEL:
            return {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
        default:
            return {{B::Ok, IDOK}};
    }
}

int defaultAnswer(unsigned flags) {
    auto buttons = buttonsOf(flags);
    // With MB_DEFBUTTON2 at 0x100, as in Win32, a field of 0x200 gives index 2. That is the third
    // button of MB_YESNOCANCEL, but MB_YESNO has only two, so the first is taken instead.
    std::size_t index = (flags & 0xF00) / MB_DEFBUTTON2;
    return buttons[index < buttons.size() ? index : 0].id;
}

int showBox(const MessageBoxCall& call) {
    // A program that is quitting asks nobody: the box's loop would meet the
    // pending quit and end before it showed, pressing no button.
    if (IsQuitPending()) return 0;
    // The hook is copied under the lock and called after it is released, so a hook may itself call
    // SetMessageBoxHook without a deadlock.
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook) return hook(call);
    detail::EnsureApp();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Nobody can answer a box without a display.
        std::fprintf(stderr, "platform/ui: message box answered with its default button\n");
        return defaultAnswer(call.flags);
    }
    QMessageBox box;
    switch (call.flags & 0xF0) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    box.setWindowTitle(detail::FromGbk(call.caption));
    box.setText(detail::FromGbk(call.text));
    auto buttons = buttonsOf(call.flags);
    QMessageBox::StandardButtons set;
    for (auto& b : buttons) set |= b.button;
    box.setStandardButtons(set);
    int def = defaultAnswer(call.flags);
    for (auto& b : buttons)
        if (b.id == def) box.setDefaultButton(b.button);
    // Qt::Dialog keeps the box a window of its own; with a parent alone it would be drawn inside
    // the owner.
    if (Window* owner = FromHandle(call.owner))
        if (QWidget* w = owner->impl()->widget) box.setParent(w->window(), Qt::Dialog);
    int pressed = detail::ExecModal(box);
    if (IsQuitPending()) return 0;  // ended by the quit, not by a button
    for (auto& b : buttons)
        if (b.button == pressed) return b.id;
    // Closed without a button: the system answers cancel where there is one.
    for (auto& b : buttons)
        if (b.id == IDCANCEL) return IDCANCEL;
    return buttons.front().id;
}

}  // namespace

int MessageBox(Hwnd owner, const std::string& text, const std::string& caption, unsigned flags) {
    MessageBoxCall call{owner, text, caption, flags};
    int result = 0;
    // The lambda holds references to locals of this function, so the call must not return before
    // showBox is done.
    RunOnUiThreadAndWait([&] { result = showBox(call); });
    return result;
}

// Returns the hook that was set before, so a caller can put it back; an empty hook brings the real
// box back.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return std::exchange(g_hook, std::move(hook));
}

}  // namespace platform::ui

#include "platform/ui/dialog.h"

#include <QDialog>
#include <QEventLoop>

#include <algorithm>
#include <cstring>

#include "host.h"
#include "platform/ui/dc.h"
#include "platform/ui/app.h"
#include "platform/ui/quit.h"

namespace platform::ui {

namespace detail {

namespace {

// Enter and Escape reach the dialog as IDOK and IDCANCEL commands, as the
// system's dialog manager sends them; the window decides what they do.
class DialogHost : public Host<QDialog> {
public:
    DialogHost(Window::Impl* impl, QWidget* parent) : Host<QDialog>(impl, parent) {}

protected:
    void command(int id) {
        if (!impl_) return;
        send(WM_COMMAND, MakeWParam(unsigned(id), BN_CLICKED), 0, [] { return LResult(0); });
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (impl_ && e->modifiers() == Qt::NoModifier) {
            const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
            if (enter || e->key() == Qt::Key_Escape) {
                if (FocusKeepsKey(enter ? 0x0D : 0x1B)) return e->ignore();
                return command(enter ? IDOK : IDCANCEL);
            }
        }
        Host<QDialog>::keyPressEvent(e);
    }
    // The dialog manager's WM_GETDLGCODE to the control with the focus, the
    // one the key went to.
    bool FocusKeepsKey(unsigned vk) {
        const Hwnd focus = HandleOf(KeyPressTarget());
        Window::Impl* control = focus && focus != impl_->hwnd ? LookupWindow(focus) : nullptr;
        if (!control || !isAncestorOf(control->widget)) return false;
        const bool typing = control->kind == Window::Kind::Edit || control->kind == Window::Kind::Combo;
        Message ask{focus, WM_GETDLGCODE, vk, 0, {}, {}};
        const LResult code = WindowAccess::Dispatch(control, ask, [typing] {
            return LResult(typing ? DLGC_WANTCHARS | DLGC_WANTARROWS : 0);
        });
        return (code & DLGC_WANTALLKEYS) != 0;
    }
    void reject() override {
        if (!impl_) return QDialog::reject();
        command(IDCANCEL);
    }
    // The modal end hides the dialog as the system's dialog manager does,
    // with no WM_SHOWWINDOW to it or its pages.
    void done(int r) override {
        closingSelf = true;
        {
            QuietHide quiet(this);
            QDialog::done(r);
        }
        closingSelf = false;
    }
    void accept() override {
        if (!impl_) return QDialog::accept();
        command(IDOK);
    }
};

}  // namespace

QWidget* MakeDialogWidget(Window::Impl* impl, QWidget* parent) {
    auto* d = new DialogHost(impl, parent);
    d->setModal(false);
    return d;
}

}  // namespace detail

Dialog::Dialog(Window* parent) : Window(Kind::Dialog), parent_(parent) {}

Dialog::~Dialog() = default;

void Dialog::SetTemplate(const std::string& caption, std::uint32_t style, Size clientSize) {
    caption_ = caption;
    style_ = style;
    size_ = clientSize;
}

namespace {
struct DialogCreate {
    static bool Run(Dialog& d, Window* parent, const std::string& caption, std::uint32_t style, Size size) {
        // A child dialog (a page inside its parent) starts at the parent's corner.
        if ((style & WS_CHILD) && parent)
            return d.Create(caption, style & ~WS_VISIBLE, {0, 0, size.cx, size.cy}, parent, 0);
        style &= ~WS_CHILD;
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        Rect r{(sw - size.cx) / 2, (sh - size.cy) / 2, (sw - size.cx) / 2 + size.cx,
               (sh - size.cy) / 2 + size.cy};
        return d.Create(caption, style & ~WS_VISIBLE, r, parent, 0);
    }
};
}  // namespace

int Dialog::DoModal() {
    detail::EnsureApp();
    result_ = -1;
    ended_ = false;
    if (IsQuitPending()) return -1;  // the program is quitting: no further modal run
    const bool made = madeHidden_ != 0 && madeHidden_ == GetSafeHwnd();
    madeHidden_ = 0;
    if (!IsWindow() && !DialogCreate::Run(*this, parent_, caption_, style_ & ~WS_CHILD, size_)) return -1;
    modal_ = true;
    auto* dlg = static_cast<QDialog*>(impl()->widget.data());
    dlg->setModal(true);
    std::weak_ptr<int> alive = impl()->alive;
    if (!made) {
        Message init{GetSafeHwnd(), WM_INITDIALOG, 0, 0, {}, {}};
        WindowAccess::Dispatch(impl(), init, [] { return LResult(1); });
    }
    if (!alive.expired() && !ended_ && impl()->widget) {
        dlg->show();
        QEventLoop loop;
        modalLoop_ = &loop;
        detail::RegisterModalLoop(&loop, this);
        if (!ended_ && !IsQuitPending()) loop.exec(QEventLoop::DialogExec);
        detail::UnregisterModalLoop(&loop);
        modalLoop_ = nullptr;
    }
    if (IsQuitPending() && !ended_) result_ = -1;
    modal_ = false;
    DestroyWindow();
    return result_;
}

bool Dialog::CreateHidden() {
    detail::EnsureApp();
    if (IsWindow()) return true;
    if (IsQuitPending() || !DialogCreate::Run(*this, parent_, caption_, style_ & ~WS_CHILD, size_)) return false;
    ended_ = false;
    const Hwnd made = GetSafeHwnd();
    Message init{made, WM_INITDIALOG, 0, 0, {}, {}};
    WindowAccess::Dispatch(impl(), init, [] { return LResult(1); });
    // An OnInitDialog that ended the dialog or destroyed it leaves nothing to take.
    if (IsWindow() && GetSafeHwnd() == made && !ended_) {
        madeHidden_ = made;
        // The system's window too, so that showing it makes none. Made as a
        // show makes it: winId() would mark it native, and the toolkit then
        // gives every child of its owner a native window of its own, which
        // repaints the owner whole at each child's repaint.
        impl()->widget->createWinId();
    }
    return madeHidden_ != 0;
}

bool Dialog::CreateModeless() {
    detail::EnsureApp();
    ended_ = false;
    if (!IsWindow() && !DialogCreate::Run(*this, parent_, caption_, style_, size_)) return false;
    Message init{GetSafeHwnd(), WM_INITDIALOG, 0, 0, {}, {}};
    WindowAccess::Dispatch(impl(), init, [] { return LResult(1); });
    if (IsWindow() && !ended_) ShowWindow(SW_SHOW);
    return IsWindow();
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    // Ends this dialog's own loop, also when its window was destroyed under
    // it; a call before the loop starts is seen by ended_.
    if (modal_ && modalLoop_) static_cast<QEventLoop*>(modalLoop_)->exit(result);
    auto* dlg = static_cast<QDialog*>(impl()->widget.data());
    if (!dlg) return;
    if (modal_) {
        dlg->done(result);
    } else {
        // The system's end hides a modeless dialog the same quiet way; it stays made.
        detail::QuietHide quiet(dlg);
        dlg->hide();
    }
}

bool Dialog::IsModal() const {
    return modal_;
}

LogFont TemplateFont(const std::string& face, int points) {
    LogFont f;
    f.lfHeight = -(points * 96 + 36) / 72;
    f.lfCharSet = 134;
    f.SetFaceName(face);
    return f;
}

namespace {
// 宋体 9 is the system's dialog font here, and "MS Shell Dlg" 8 stands for it:
// the controls of such a template draw in the default font.
bool IsSystemDialogFont(const LogFont& font) {
    const std::string face(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
    if ((face == "MS Shell Dlg" || face == "MS Shell Dlg 2") &&
        font.lfHeight == TemplateFont(face, 8).lfHeight)
        return true;
    return detail::ToQFont(font) == detail::ToQFont(DefaultLogFont());
}
}  // namespace

void Dialog::SetTemplateFont(const LogFont& font) {
    detail::EnsureApp();
    if (IsSystemDialogFont(font))
        impl()->controlFont.reset();
    else
        impl()->controlFont = font;
    // The system's base units of a dialog font: the average width of the 52
    // letters, rounded, and the height of a line.
    MemoryDc dc(1, 1);
    dc.SelectObject(Font(font));
    const Size letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseUnits_ = Size{std::max(1, (letters.cx / 26 + 1) / 2), std::max(1, dc.GetTextExtent("A").cy)};
}

Rect Dialog::MapDialogRect(const Rect& du) const {
    const int bx = baseUnits_.cx, by = baseUnits_.cy;
    return Rect{du.left * bx / 4, du.top * by / 8, du.right * bx / 4, du.bottom * by / 8};
}

LResult Dialog::WindowProc(const Message& msg) {
    if (msg.id == WM_INITDIALOG) return OnInitDialog() ? 1 : 0;
    return Window::WindowProc(msg);
}

bool Dialog::OnCommand(unsigned id, unsigned /*code*/, Hwnd /*control*/) {
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

}  // namespace platform::ui

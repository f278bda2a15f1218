/*
 * Shows popup menus and keeps notification-area icons on top of Qt, handing the results to the
 * owner window as WM_COMMAND or as the icon's callback message. A menu's answer comes from an
 * installed hook first, else from a real QMenu, else it is 0 on a platform without a display.
 * Added icons are listed in one process-wide list, which the testing functions search even when no
 * desktop icon exists. The hook, the last flags and the tray override are also process-wide, held
 * in function-local statics.
 */
#include "platform/ui/tray.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWindow>

#include <algorithm>
#include <mutex>

#include "internal.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"

namespace platform::ui {

namespace {

PopupMenuHook& MenuHook() {
    static PopupMenuHook hook;
    return hook;
}

bool Offscreen() {
    const QString name = QGuiApplication::platformName();
    return name == "offscreen" || name == "minimal";
}

}  // namespace

PopupMenuHook SetPopupMenuHook(PopupMenuHook hook) {
    // The swap leaves the former hook in the parameter, so the caller gets it back and can restore
    // it later.
    std::swap(MenuHook(), hook);
    return hook;
}

namespace {
void FillMenu(QMenu& menu, const std::vector<MenuItem>& items) {
    for (const auto& item : items) {
        // Only id 0 together with an empty text makes a separator. An item with id 0 and a text
        // becomes a normal entry, but choosing it returns 0, the same as dismissing the menu.
        if (item.id == 0 && item.text.empty()) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(detail::FromGbk(item.text));
        a->setData(item.id);
        a->setCheckable(item.checked);
        a->setChecked(item.checked);
        a->setEnabled(!item.grayed);
        // A checked item without a checkedBitmap falls back to bitmap.
        const std::string& file = item.checked && !item.checkedBitmap.empty() ? item.checkedBitmap : item.bitmap;
        if (!file.empty()) {
            QPixmap picture(QString::fromStdString(file));
            // A picture that cannot be loaded leaves the item without an icon. Proportions are
            // kept: 48x32 becomes 24x16.
            if (!picture.isNull()) a->setIcon(QIcon(picture.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    }
    menu.setStyleSheet(QStringLiteral("QMenu { icon-size: 24px; }"));
}
}  // namespace

namespace {
unsigned& LastFlags() {
    static unsigned flags = 0;
    return flags;
}
}  // namespace

unsigned TrackPopupMenu(const std::vector<MenuItem>& items, Point screen, Hwnd owner) {
    return TrackPopupMenuEx(items, TPM_LEFTALIGN, screen, owner);
}

unsigned TrackPopupMenuEx(const std::vector<MenuItem>& items, unsigned flags, Point screen, Hwnd owner) {
    detail::EnsureApp();
    // Recorded before the branches, so the flags are known even when a hook answers or nothing is
    // shown; the hook itself is not given them.
    LastFlags() = flags;
    unsigned chosen = 0;
    if (MenuHook()) {
        chosen = MenuHook()(items, screen);
    } else if (!Offscreen()) {
        QMenu menu;
        FillMenu(menu, items);
        QPoint at(screen.x, screen.y);
        // With right alignment screen.x is the menu's right edge: x 500 and a width of 120 open it
        // at 380. The menu must be filled first, as its width depends on the items.
        if (flags & TPM_RIGHTALIGN) at.rx() -= menu.sizeHint().width();
        if (QAction* a = menu.exec(at)) chosen = a->data().toUInt();
    }
    // A hook may return any id, so a grayed one is turned into 0 here. An id that is not in the
    // list passes unchanged.
    for (const auto& item : items)
        if (chosen && item.id == chosen && item.grayed) chosen = 0;
    if (chosen && owner) SendMessage(owner, WM_COMMAND, MakeWParam(chosen, 0), 0);
    return chosen;
}

namespace {

// The icon belongs to the desktop's notification area, not to a window of the
// program: a modal dialog (the main window itself runs as one) must not block
// its clicks. Whenever the toolkit blocks the icon's window, that window is
// made a transient of the topmost modal window, which unblocks it. Watched on
// the icon's widget: the toolkit makes its window anew when the area changes.
class TrayUnblocker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::WindowBlocked)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->windowHandle())
                if (QWindow* modal = QGuiApplication::modalWindow(); modal && modal != w->windowHandle())
                    w->windowHandle()->setTransientParent(modal);
        return false;
    }
};

// The widgets the toolkit made for the icons in the notification area.
std::vector<QWidget*> IconWidgets() {
    // Found by the object name Qt gives them. If none matches, the list is empty and Add installs
    // no filter, but the icon is still shown.
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("QSystemTrayIconSys")) out.push_back(w);
    return out;
}

}  // namespace

struct TrayIcon::Impl {
    Hwnd owner = 0;
    unsigned id = 0;
    std::uint32_t callback = 0;
    std::string tip;
    bool added = false;
    QSystemTrayIcon* icon = nullptr;  // only with a desktop tray
};

namespace {
std::vector<TrayIcon::Impl*>& Icons() {
    static std::vector<TrayIcon::Impl*> icons;  // UI thread
    return icons;
}
void Report(const TrayIcon::Impl* impl, std::uint32_t mouse) {
    PostMessage(impl->owner, impl->callback, WParam(impl->id), LParam(mouse));
}
// A click on the icon on the display: the owner's menu opens where it was.
void ReportClick(const TrayIcon::Impl* impl, std::uint32_t mouse) {
    const QPoint at = QCursor::pos();
    detail::SetMessagePos(Point{at.x(), at.y()});
    Report(impl, mouse);
}
}  // namespace

namespace {
int& TrayOverride() {
    static int forced = -1;  // -1: ask the desktop
    return forced;
}
}  // namespace

bool TrayIcon::DesktopHasTray() {
    detail::EnsureApp();
    // A negative override asks the desktop, 0 means no tray and a positive value means there is
    // one. Add tests Offscreen() separately, so even a forced tray creates no icon there.
    if (TrayOverride() >= 0) return TrayOverride() != 0;
    return Offscreen() || QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIcon::TrayIcon() : impl_(new Impl) {}

TrayIcon::~TrayIcon() {
    // Must precede the delete: the list and the icon's click handler both hold the bare impl_
    // pointer.
    Remove();
    delete impl_;
}

bool TrayIcon::Add(Hwnd owner, unsigned id, std::uint32_t callbackMessage, const std::string& tip,
                   int iconResource) {
    detail::EnsureApp();
    if (impl_->added || !platform::ui::IsWindow(owner)) return false;
    // The return address lies in the code that called Add, so it has to be taken in this function
    // and not in a helper. A missing picture is reported but does not make Add fail.
    const auto iconPath = detail::FindResource(ResourceKind::Icon, iconResource, __builtin_return_address(0));
    if (!iconPath) ReportMissingPicture("icon " + std::to_string(iconResource));
    impl_->owner = owner;
    impl_->id = id;
    impl_->callback = callbackMessage;
    impl_->tip = tip;
    impl_->added = true;
    Icons().push_back(impl_);
    if (!Offscreen() && DesktopHasTray()) {
        impl_->icon = new QSystemTrayIcon;
        if (iconPath) impl_->icon->setIcon(QIcon(QString::fromStdString(iconPath->string())));
        impl_->icon->setToolTip(detail::FromGbk(tip));
        Impl* impl = impl_;
        // Captures the Impl, which outlives the connection because Remove deletes the icon first.
        // Other activation reasons, such as a middle click, send nothing.
        QObject::connect(impl_->icon, &QSystemTrayIcon::activated, [impl](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger) ReportClick(impl, WM_LBUTTONUP);
            if (r == QSystemTrayIcon::DoubleClick) ReportClick(impl, WM_LBUTTONDBLCLK);
            if (r == QSystemTrayIcon::Context) ReportClick(impl, WM_RBUTTONUP);
        });
        // Comparing the widgets before and after show() finds the new one: with A before and A, B
        // after, only B gets a filter.
        const std::vector<QWidget*> before = IconWidgets();
        impl_->icon->show();
        for (QWidget* w : IconWidgets()) {
            if (std::find(before.begin(), before.end(), w) != before.end()) continue;
            w->installEventFilter(new TrayUnblocker(impl_->icon));
            // The filter sees only later events, so a dialog already open when the icon is added
            // is handled here.
            if (QWindow* modal = QGuiApplication::modalWindow(); modal && w->windowHandle())
                w->windowHandle()->setTransientParent(modal);
        }
    }
    return true;
}

void TrayIcon::SetTip(const std::string& tip) {
    impl_->tip = tip;
    if (impl_->icon) impl_->icon->setToolTip(detail::FromGbk(tip));
}

void TrayIcon::Remove() {
    // Makes a second call harmless, including the destructor's after an explicit Remove. The Impl
    // stays, so Add can be called again.
    if (!impl_->added) return;
    impl_->added = false;
    delete impl_->icon;
    impl_->icon = nullptr;
    auto& icons = Icons();
    for (auto it = icons.begin(); it != icons.end(); ++it)
        if (*it == impl_) {
            icons.erase(it);
            break;
        }
}

bool TrayIcon::added() const {
    return impl_->added;
}

std::string TrayIcon::tip() const {
    return impl_->tip;
}

namespace testing {

bool TrayClick(unsigned id, std::uint32_t mouseMessage) {
    for (auto* impl : Icons())
        if (impl->id == id) {
            // Skips ReportClick, so the stored message position is left as it was. With duplicate
            // ids the icon added first answers.
            Report(impl, mouseMessage);
            return true;
        }
    return false;
}

bool RenderPopupMenu(const std::vector<MenuItem>& items, const std::string& pngFile) {
    detail::EnsureApp();
    QMenu menu;
    FillMenu(menu, items);
    menu.ensurePolished();
    menu.adjustSize();
    return menu.grab().save(QString::fromStdString(pngFile), "PNG");
}

unsigned LastPopupMenuFlags() { return LastFlags(); }

void SetDesktopTray(int present) { TrayOverride() = present; }

bool TrayIconShown(unsigned id) {
    // Without a desktop icon, an added entry counts as shown only on an offscreen platform.
    for (auto* impl : Icons())
        if (impl->id == id) return impl->icon ? impl->icon->isVisible() : Offscreen();
    return false;
}

std::vector<std::string> TrayTips() {
    std::vector<std::string> tips;
    for (auto* impl : Icons()) tips.push_back(impl->tip);
    return tips;
}

}  // namespace testing

}  // namespace platform::ui

#include "platform/ui/window_place.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

#include <map>

#include "internal.h"
#include "platform/ui/resources.h"

namespace platform::ui {

namespace {

QWidget* TopOf(const Window& w) {
    QWidget* q = w.impl()->widget;
    return q && q->isWindow() ? q : nullptr;
}

const char* const kCoverFlags = "platform_ui_cover_flags";

std::map<Hwnd, std::vector<MenuItem>>& SystemMenus() {
    static std::map<Hwnd, std::vector<MenuItem>> menus;  // UI thread
    return menus;
}

}  // namespace

bool GetWindowPlacement(const Window& w, WindowPlacement& placement) {
    QWidget* q = TopOf(w);
    if (!q) return false;
    placement = WindowPlacement{};
    placement.showCmd = q->isMinimized() ? SW_SHOWMINIMIZED : q->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    if (q->isMinimized() || q->isMaximized()) {
        const QRect g = q->normalGeometry();
        placement.rcNormalPosition = detail::FromQRect(g);
    } else {
        placement.rcNormalPosition = w.GetWindowRect();
    }
    return true;
}

bool SetWindowPlacement(Window& w, const WindowPlacement& placement) {
    QWidget* q = TopOf(w);
    if (!q) return false;
    const QVariant saved = q->property(kCoverFlags);
    if (saved.isValid()) {
        q->setProperty(kCoverFlags, QVariant());
        const bool shown = q->isVisible();
        // The frame comes back; the top-most state stays as it is now.
        Qt::WindowFlags flags(saved.toInt());
        flags.setFlag(Qt::WindowStaysOnTopHint, q->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        q->setWindowFlags(flags);  // hides the window, as the toolkit does
        if (shown && placement.showCmd == SW_HIDE) q->hide();
    }
    const Rect& r = placement.rcNormalPosition;
    q->setGeometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    switch (placement.showCmd) {
        case SW_HIDE:
            q->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            q->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            q->showMaximized();
            break;
        default:
            q->showNormal();
            break;
    }
    return true;
}

void CoverPrimaryScreen(Window& w) {
    QWidget* q = TopOf(w);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!q || !screen) return;
    if (!q->property(kCoverFlags).isValid()) {
        q->setProperty(kCoverFlags, int(q->windowFlags()));
        q->setWindowFlags(q->windowFlags() | Qt::FramelessWindowHint);
    }
    q->setGeometry(screen->geometry());
    q->showNormal();
}

bool IsCoveringPrimaryScreen(const Window& w) {
    QWidget* q = TopOf(w);
    return q && q->property(kCoverFlags).isValid();
}

void SetTopMostNoActivate(Window& w, bool topMost) {
    QWidget* q = TopOf(w);
    if (!q || bool(q->windowFlags() & Qt::WindowStaysOnTopHint) == topMost) return;
    const bool shown = q->isVisible();
    const bool quiet = q->testAttribute(Qt::WA_ShowWithoutActivating);
    q->setAttribute(Qt::WA_ShowWithoutActivating, true);
    q->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);  // hides the window, as the toolkit does
    if (shown) q->show();
    q->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

bool SetWindowIcon(Window& w, int iconResource, int which) {
    QWidget* q = w.impl()->widget;
    if (!q) return false;
    std::optional<std::filesystem::path> file = ResourcePath(ResourceKind::Icon, iconResource);
    if (!file) file = ResourcePath(ResourceKind::Bitmap, iconResource);
    if (!file) file = ResourcePath(ResourceKind::Png, iconResource);
    if (!file) return false;
    const QPixmap picture(QString::fromStdString(file->string()));
    if (picture.isNull()) return false;
    const QIcon icon(picture);
    // One icon serves both sizes on the desktop; the toolkit scales it.
    q->setWindowIcon(icon);
    q->setProperty(which == ICON_BIG ? "platform_ui_icon_big" : "platform_ui_icon_small", iconResource);
    return true;
}

int GetWindowIcon(const Window& w, int which) {
    QWidget* q = w.impl()->widget;
    if (!q) return 0;
    return q->property(which == ICON_BIG ? "platform_ui_icon_big" : "platform_ui_icon_small").toInt();
}

void AppendSystemMenuItem(Window& w, unsigned id, const std::string& text) {
    if (!w.GetSafeHwnd()) return;
    SystemMenus()[w.GetSafeHwnd()].emplace_back(id, text);
}

std::vector<MenuItem> GetSystemMenuItems(const Window& w) {
    auto it = SystemMenus().find(w.GetSafeHwnd());
    if (it == SystemMenus().end() || !FromHandle(w.GetSafeHwnd())) return {};
    return it->second;
}

namespace testing {
bool ChooseSystemMenuItem(Hwnd hwnd, unsigned id) {
    Window* w = FromHandle(hwnd);
    if (!w || id == 0) return false;
    for (const MenuItem& item : GetSystemMenuItems(*w))
        if (item.id == id) {
            SendMessage(hwnd, WM_SYSCOMMAND, id, 0);
            return true;
        }
    return false;
}
}  // namespace testing

}  // namespace platform::ui

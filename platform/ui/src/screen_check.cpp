// A window's picture on the display against its offscreen rendering (testing.h).

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "internal.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"

// Last: Xlib's macros would break the toolkit's and the layer's headers.
#include <X11/Xlib.h>

namespace platform::ui::testing {

namespace {

Display* X11Display() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The rectangles, relative to `area`'s corner, of the mapped windows stacked
// above the top-level window `id` (or above the frame a window manager put it in).
std::vector<QRect> CoveringWindows(Display* dpy, ::Window id, const QRect& area) {
    std::vector<QRect> out;
    const ::Window root = DefaultRootWindow(dpy);
    ::Window top = id;
    for (;;) {
        ::Window r = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, top, &r, &parent, &kids, &n)) return out;
        if (kids) XFree(kids);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    ::Window r = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, root, &r, &parent, &kids, &n)) return out;
    bool above = false;  // the root's children come bottom first
    for (unsigned i = 0; i < n; ++i) {
        if (kids[i] == top) {
            above = true;
            continue;
        }
        XWindowAttributes a{};
        if (!above || !XGetWindowAttributes(dpy, kids[i], &a)) continue;
        if (a.map_state != IsViewable || a.c_class != InputOutput) continue;
        const QRect rect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
        if (rect.intersects(area)) out.push_back(rect.translated(-area.topLeft()));
    }
    if (kids) XFree(kids);
    return out;
}

std::string TempPng() {
    static std::atomic<int> counter{0};
    return (std::filesystem::temp_directory_path() /
            ("screen-check-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".png"))
        .string();
}

}  // namespace

ScreenComparison CompareWithScreen(Hwnd hwnd, const std::filesystem::path& screenPng,
                                   const std::filesystem::path& renderedPng) {
    ScreenComparison out;
    detail::EnsureApp();
    Display* dpy = X11Display();
    QScreen* screen = QGuiApplication::primaryScreen();
    Rect r;
    if (!dpy || !screen || !GetWindowRect(hwnd, r) || r.Width() <= 0 || r.Height() <= 0) return out;
    const auto native = detail::NativeWindowId(hwnd);
    if (!native) return out;
    // The rendering first: what the display shows should have caught up by the grab.
    // Another process writes it: a path of its own working folder would not do.
    const std::string file = renderedPng.empty() ? TempPng() : std::filesystem::absolute(renderedPng).string();
    const bool rendered = RenderToPng(hwnd, file);
    QImage drawn;
    if (rendered) drawn.load(QString::fromStdString(file));
    if (renderedPng.empty()) ::unlink(file.c_str());
    XSync(dpy, False);
    const QImage shown = screen->grabWindow(0, r.left, r.top, r.Width(), r.Height()).toImage();
    if (drawn.isNull() || shown.isNull()) return out;
    if (!screenPng.empty()) shown.save(QString::fromStdString(screenPng.string()));
    out.taken = true;
    out.screen = {shown.width(), shown.height()};
    out.rendered = {drawn.width(), drawn.height()};
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = drawn.convertToFormat(QImage::Format_RGB32);
    const auto covering = CoveringWindows(dpy, ::Window(native), QRect(r.left, r.top, r.Width(), r.Height()));
    const QRgb first = a.pixel(0, 0);
    out.flat = true;
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y) {
        const auto* sa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((sa[x] & 0xFFFFFFu) != (first & 0xFFFFFFu)) out.flat = false;
            if (x >= w || y >= h) continue;
            bool hidden = false;
            for (const QRect& c : covering)
                if (c.contains(x, y)) {
                    hidden = true;
                    break;
                }
            if (hidden) continue;
            ++out.compared;
            const auto* sb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            if ((sa[x] & 0xFFFFFFu) == (sb[x] & 0xFFFFFFu)) ++out.equal;
        }
    }
    return out;
}

}  // namespace platform::ui::testing

/*
 * Implements Window on top of Qt widgets and routes toolkit events through it as window messages.
 * Functions such as RunPaint, DispatchMouse and DispatchKeyPress build a Message and pass it to
 * WindowAccess::Dispatch with a closure holding the default behaviour; WindowProc picks the
 * handler, and Default runs the closure if the handler asks for it. A handler may destroy its
 * window, so code that goes on after a dispatch holds a weak pointer to impl->alive and stops once
 * that has expired. Cursor, capture and last mouse position are globals shared by all windows,
 * kept without locks for use on the GUI thread.
 */
#include "platform/ui/window.h"

#include <QApplication>
#include <QBitmap>
#include <QChildEvent>
#include <QCursor>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window_frame.h"

namespace platform::ui {

namespace detail {
QWidget* MakeWidget(Window::Impl* impl, QWidget* parent);  // controls.cpp
void SetWidgetText(Window::Impl* impl, const QString& text);
QString GetWidgetText(const Window::Impl* impl);
}  // namespace detail

// Creates the painter on first request and shares it for the rest of the paint, because Qt allows
// one active painter per widget. Outside RunPaint inPaint is false and the caller gets null.
QPainter* Window::Impl::PaintPainter() {
    if (!inPaint || !widget) return nullptr;
    if (!painter) painter = std::make_unique<QPainter>(widget.data());
    return painter.get();
}

// Has to run before anything else opens a painter on the same widget, such as the toolkit's own
// paint or PaintOverlay, and before the widget is let go. Calling it with no painter open does
// nothing.
void Window::Impl::EndPaintPainter() {
    if (painter) {
        painter->end();
        painter.reset();
    }
}

// Parks `def` in impl->defaultFn while WindowProc runs, where Default() picks it up. Dispatches
// nest: when the default of WM_ERASEBKGND sends WM_CTLCOLORDLG to the same window, the outer
// closure waits in `saved` and comes back afterwards. With no window to ask, the default runs
// directly, and an empty one gives 0.
LResult WindowAccess::Dispatch(Window::Impl* impl, const Message& msg, std::function<LResult()> def) {
    if (!impl || !impl->owner) return def ? def() : 0;
    std::weak_ptr<int> alive = impl->alive;
    auto saved = std::move(impl->defaultFn);
    impl->defaultFn = std::move(def);
    LResult r = 0;
    // Exceptions end here because Qt does not support them passing through its event handling. The
    // result then stays 0, as if the handler had returned 0.
    try {
        r = impl->owner->WindowProc(msg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "platform/ui: handler of message 0x%X failed: %s\n", msg.id, e.what());
    } catch (...) {
        std::fprintf(stderr, "platform/ui: handler of message 0x%X failed\n", msg.id);
    }
    // An expired token means the handler destroyed the window, and impl itself may be gone, so it
    // must not be written to.
    if (!alive.expired()) impl->defaultFn = std::move(saved);
    return r;
}

namespace detail {

namespace {
Window::Impl* g_cursorWindow = nullptr;  // the window whose WM_SETCURSOR runs
Window::Impl* g_mouseWindow = nullptr;   // the window of the last mouse message
Point g_messagePos;                      // where that message happened, on the screen
// The handle last given to SetCursor, for all windows together; it is kept even when no window was
// there to show it.
HCursor g_cursor = 0;
// Kept as a handle, not a pointer, so ReleaseCapture can find out through FromHandle whether the
// window still exists. 0 means no capture.
Hwnd g_capture = 0;
}  // namespace

unsigned KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    unsigned f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Letters and digits become their ASCII codes and F1 to F12 count up from 0x70, so F5 gives 0x74.
// The subtractions rely on the toolkit's codes being consecutive within each range. A key without
// a mapping gives 0, and DispatchKeyPress still sends WM_KEYDOWN with that 0.
unsigned VirtualKey(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return unsigned('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return unsigned('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return 0x70u + unsigned(k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
            return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Shift:
            return 0x10;
        case Qt::Key_Control:
            return 0x11;
        case Qt::Key_Alt:
            return 0x12;
        case Qt::Key_Escape:
            return 0x1B;
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        default:
            return 0;
    }
}

namespace {
// The host widgets alive, each with its window's handle (0 before Create and
// after DestroyWindow): a toolkit property would be a name search per look-up.
using HostTable = std::unordered_map<const QWidget*, Hwnd>;
HostTable& Hosts() {
    // Kept to the end: widgets may go after the statics do.
    static auto* hosts = new HostTable;
    return *hosts;
}
}  // namespace

// Compares the address alone and does not touch the widget. 0 covers two cases: a widget that is
// no host, and a host that has no window at the moment.
Hwnd OwnHandle(const QWidget* w) {
    const HostTable& hosts = Hosts();
    auto it = hosts.find(w);
    return it == hosts.end() ? 0 : it->second;
}

// Changes an existing entry and adds none, so NoteHost must have entered the widget first. A plain
// toolkit widget therefore cannot become a host by way of this call.
void SetOwnHandle(const QWidget* w, Hwnd hwnd) {
    auto it = Hosts().find(w);
    if (it != Hosts().end()) it->second = hwnd;
}

namespace {
// The toolkit's own widgets a walk from a host reaches, and the hosts it
// passes, by the host it starts at: kept until one of those hosts changes
// its children, since the main window's walk passes hundreds of host widgets
// at each modal start and end.
struct ToldWalk {
    // Guarded pointers: a widget deleted after the walk reads as null here instead of dangling.
    std::vector<QPointer<QWidget>> widgets;
    // Bare addresses, used for comparison. They stay valid because NoteHost drops each walk that
    // passed a host when that host goes, before its address can be used again.
    std::unordered_set<const QWidget*> passed;
    // The windows skipped under hosts passed: one made a plain child under
    // the same parent tells that parent nothing, so it is looked for here.
    std::vector<QPointer<QWidget>> windows;
};
// Not freed at exit, for the same reason as Hosts: a host that goes late still comes here through
// NoteHost.
std::unordered_map<const QWidget*, ToldWalk>& ToldWalks() {
    static auto* walks = new std::unordered_map<const QWidget*, ToldWalk>;
    return *walks;
}

// With `removed` null, having passed `w` is enough to drop a walk. With a child given, the walk is
// dropped if that child was a host or one of the widgets told; the removal of a layout or a helper
// object leaves it in place.
void ForgetWalksPassing(const QWidget* w, const QObject* removed) {
    auto& walks = ToldWalks();
    for (auto it = walks.begin(); it != walks.end();) {
        bool stale = it->second.passed.count(w) != 0;
        // A child that left matters only as a host passed or a widget told.
        // It may be half destroyed, so its address is only compared (a
        // widget's object part is at its start).
        if (stale && removed && !Hosts().count(reinterpret_cast<const QWidget*>(removed)))
            stale = std::any_of(it->second.widgets.begin(), it->second.widgets.end(),
                                [removed](const QPointer<QWidget>& p) { return p.data() == removed; });
        it = stale ? walks.erase(it) : std::next(it);
    }
}
}  // namespace

// Keeps the walks in step with the tree. An event that is no child event leaves `child` null and
// drops the walks that passed `w`. An added plain widget does the same, while an added window is
// just noted and the walk stays.
void NoteTreeChange(const QWidget* w, QEvent* e) {
    if (ToldWalks().empty()) return;
    const bool childEvent = e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved;
    const QObject* child = childEvent ? static_cast<QChildEvent*>(e)->child() : nullptr;
    if (e->type() == QEvent::ChildAdded) {
        // Walks pass over other objects and over windows.
        if (!child->isWidgetType()) return;
        auto* added = static_cast<QWidget*>(const_cast<QObject*>(child));
        if (added->isWindow()) {
            for (auto& [top, walk] : ToldWalks()) {
                if (!walk.passed.count(w)) continue;
                // A dialog made under the page at each payment: the ones gone go.
                auto& windows = walk.windows;
                windows.erase(std::remove_if(windows.begin(), windows.end(),
                                             [](const QPointer<QWidget>& p) { return p.isNull(); }),
                              windows.end());
                windows.emplace_back(added);
            }
            return;
        }
        // An added widget is in no kept list yet, so comparing it would leave the walks standing
        // without it. Null makes ForgetWalksPassing drop them on `w` alone.
        child = nullptr;
    }
    ForgetWalksPassing(w, child);
}

namespace {
const QWidget* g_quietHide = nullptr;  // the window a QuietHide hides now
}  // namespace

// The previous window is remembered and put back by the destructor, so a quiet hide started inside
// another does not end the outer one. The objects must go in the reverse order of their making, as
// scoped locals do.
QuietHide::QuietHide(const QWidget* w) : outer_(g_quietHide) {
    g_quietHide = w;
}

QuietHide::~QuietHide() {
    g_quietHide = outer_;
}

// Descendants count too, because hiding a widget also hides the children shown in it, and they get
// hide events of their own.
bool HidingQuietly(const QWidget* w) {
    return g_quietHide && (w == g_quietHide || g_quietHide->isAncestorOf(w));
}

// A new host starts with handle 0 until Create sets one. When a host goes, the walk that starts at
// it goes as well, since CollectToldBelow enters the starting widget among those passed.
void NoteHost(const QWidget* w, bool alive) {
    if (alive)
        Hosts().emplace(w, 0);
    else
        Hosts().erase(w);
    if (!alive && !ToldWalks().empty()) ForgetWalksPassing(w, nullptr);
}

namespace {
// `modal` looked up once per walk: the lookup runs through the toolkit's
// list of modal windows, and a walk passes hundreds of host widgets.
void ForwardModalChangeBelow(QWidget* w, QEvent* e, const QWidget* modal, const HostTable& hosts) {
    // As the toolkit's widget does it: child windows are told by the toolkit
    // itself, and the modal widget is not told of its own modality.
    // By index, as there: a widget told may change the list.
    for (int i = 0; i < w->children().size(); ++i) {
        // The list is read again at each step, since the event sent in the step before may have
        // added or removed children.
        QObject* o = w->children().at(i);
        if (!o->isWidgetType() || o == modal) continue;
        auto* child = static_cast<QWidget*>(o);
        if (child->isWindow()) continue;
        // A nested host is walked through and not sent the event from here; the toolkit widgets
        // below it are.
        if (hosts.count(child))
            ForwardModalChangeBelow(child, e, modal, hosts);
        else
            QCoreApplication::sendEvent(child, e);
    }
}

// A window that was skipped during the walk and has since become a plain child now needs the
// event, so the kept walk is out of date. Windows deleted meanwhile read as null and do not count.
bool AWindowWasMadeAChild(const ToldWalk& walk) {
    return std::any_of(walk.windows.begin(), walk.windows.end(),
                       [](const QPointer<QWidget>& p) { return p && !p->isWindow(); });
}

// Makes the same choices as ForwardModalChangeBelow but records the widgets instead of telling
// them. The two must skip the same objects, or a kept walk and a direct one would reach different
// widgets.
void CollectToldBelow(const QWidget* w, const HostTable& hosts, ToldWalk& out) {
    out.passed.insert(w);
    for (QObject* o : w->children()) {
        if (!o->isWidgetType()) continue;
        auto* child = static_cast<QWidget*>(o);
        if (child->isWindow())
            out.windows.emplace_back(child);
        else if (hosts.count(child))
            CollectToldBelow(child, hosts, out);
        else
            out.widgets.emplace_back(child);
    }
}
}  // namespace

// Sends `e` to the toolkit widgets below `w` from a kept walk, which is made on the first call and
// again after the tree has changed. A modal widget that is a window needs no special care here,
// because the walks leave windows out anyway.
void ForwardModalChange(QWidget* w, QEvent* e) {
    const QWidget* modal = QApplication::activeModalWidget();
    // A modal widget inside the tree is passed over by the walk itself.
    if (modal && !modal->isWindow()) return ForwardModalChangeBelow(w, e, modal, Hosts());
    auto& walks = ToldWalks();
    auto it = walks.find(w);
    if (it != walks.end() && AWindowWasMadeAChild(it->second)) {
        walks.erase(it);
        it = walks.end();
    }
    if (it == walks.end()) {
        ToldWalk found;
        CollectToldBelow(w, Hosts(), found);
        it = walks.emplace(w, std::move(found)).first;
    }
    // A copy: a widget told may change the tree, and with it the kept walk.
    const std::vector<QPointer<QWidget>> widgets = it->second.widgets;
    // Each widget is tested at the moment of sending: one told earlier in the loop may have
    // deleted this one or turned it into a window.
    for (const QPointer<QWidget>& child : widgets)
        if (child && !child->isWindow()) QCoreApplication::sendEvent(child, e);
}

// Draws the overlay over what the paint produced. It opens a painter of its own, so the shared
// paint painter must have been ended before. InvalidateRect wipes the overlay's pixels in the area
// it invalidates.
void PaintOverlay(Window::Impl* impl, QWidget* w) {
    if (impl->overlay.isNull()) return;
    QPainter p(w);
    p.drawImage(0, 0, impl->overlay);
}

// Makes one WM_MOUSEHOVER out of a toolkit timer, which would otherwise go on repeating: the timer
// is stopped first. trackHover is cleared before the dispatch, so a handler may call
// TrackMouseEvent to ask for the next hover and its request is not lost.
void OnHoverTimer(Window::Impl* impl) {
    if (impl->hoverTimer && impl->widget) impl->widget->killTimer(impl->hoverTimer);
    impl->hoverTimer = 0;
    if (!impl->trackHover || !impl->mouseInside) return;
    impl->trackHover = false;
    QPoint p = impl->widget ? impl->widget->mapFromGlobal(QCursor::pos()) : QPoint();
    // The cursor is read now, not when the timer was started, so it may lie outside the widget;
    // the message then carries 0,0.
    if (impl->widget && !impl->widget->rect().contains(p)) p = QPoint(0, 0);
    Message m{impl->hwnd, WM_MOUSEHOVER, 0, MakeLParam(p.x(), p.y()), {}, {}};
    WindowAccess::Dispatch(impl, m, [] { return LResult(0); });
}

// Translates the toolkit's timer id back to the id given to SetTimer. It returns straight after
// the dispatch, because the handler may call SetTimer or KillTimer and change the map this loop is
// walking. An id not in the map is ignored.
void DeliverTimer(Window::Impl* impl, int qtTimerId) {
    for (auto& [id, qtId] : impl->timers)
        if (qtId == qtTimerId) {
            Message m{impl->hwnd, WM_TIMER, WParam(id), 0, {}, {}};
            WindowAccess::Dispatch(impl, m, [] { return LResult(0); });
            return;
        }
}

// Before a standard control paints itself, its parent chooses its colours
// (WM_CTLCOLOR*): a brush fills the background, the text colour is used for
// the text.
void ApplyParentColors(Window::Impl* impl) {
    std::uint32_t id = 0;
    switch (impl->kind) {
        case Window::Kind::Static:
            id = WM_CTLCOLORSTATIC;
            break;
        case Window::Kind::Edit:
            id = WM_CTLCOLOREDIT;
            break;
        case Window::Kind::Button:
            id = WM_CTLCOLORBTN;
            break;
        default:
            return;
    }
    Window* parent = impl->owner ? impl->owner->GetParent() : nullptr;
    QWidget* w = impl->widget;
    if (!parent || !w) return;
    // A one-pixel device context for the parent's handler to set colours and a font on. What it
    // chose is found by comparing with the values read before, so a text colour equal to the
    // starting one counts as no choice.
    MemoryDc probe(1, 1);
    const ColorRef before = probe.GetTextColor();
    const LogFont fontBefore = probe.GetCurrentFont().lf;
    Message ask{parent->GetSafeHwnd(), id, WParam(reinterpret_cast<std::uintptr_t>(&probe)),
                LParam(impl->hwnd),    {}, {}};
    // The question goes to the parent's WindowProc, which keeps the returned brush in the parent's
    // ctlBrush and answers 1 or 0.
    LResult r = WindowAccess::Dispatch(parent->impl(), ask, [] { return LResult(0); });
    // A font the parent selects is the one the control's text is drawn with.
    if (std::memcmp(&probe.GetCurrentFont().lf, &fontBefore, sizeof fontBefore) != 0) {
        const QFont f = ToQFont(probe.GetCurrentFont().lf);
        if (f != w->font()) w->setFont(f);
    }
    QPalette pal = w->palette();
    if (probe.GetTextColor() != before) {
        QColor text = ToQColor(probe.GetTextColor());
        pal.setColor(QPalette::WindowText, text);
        pal.setColor(QPalette::Text, text);
        pal.setColor(QPalette::ButtonText, text);
    }
    // ctlBrush may still hold the answer to an earlier question, so `r` has to confirm that this
    // one was answered with a brush. A null brush leaves the background as it is.
    if (r && parent->impl()->ctlBrush && !parent->impl()->ctlBrush->null) {
        QColor bg = ToQColor(parent->impl()->ctlBrush->color);
        pal.setColor(QPalette::Base, bg);
        // The fill has to come before the control's own paint, which RunPaint starts next. This
        // painter ends with the block, leaving the widget free for that paint.
        QPainter p(w);
        p.fillRect(w->rect(), bg);
    }
    // Setting an equal palette again would schedule another paint.
    if (pal != w->palette()) w->setPalette(pal);
}

// A child whose erase or paint fills all of it hides whatever lies beneath,
// so the toolkit need not paint the windows under it (nor its own fill
// before ours). Decided by each paint for the next: a window whose fill
// stops covering it is painted again with what lies beneath.
namespace {
// Top-level windows are left out, having no sibling or parent pixels beneath them to save. When
// the cover is lost the widget is updated, because the paint just finished ran without the toolkit
// drawing what lies below.
void KeepCovering(QWidget* w, bool covered) {
    if (w->isWindow() || w->testAttribute(Qt::WA_OpaquePaintEvent) == covered) return;
    w->setAttribute(Qt::WA_OpaquePaintEvent, covered);
    if (!covered) w->update();
}
}  // namespace

// Paints in layers: the background for plain windows and dialogs, then WM_PAINT, then the overlay,
// then the frame of an edit. `base` is the toolkit's own paint and runs if the WM_PAINT handler
// calls Default. When a handler has destroyed the window the function returns without resetting
// inPaint and paintEvent, since impl may no longer exist.
void RunPaint(Window::Impl* impl, QPaintEvent* e, const std::function<void()>& base) {
    std::weak_ptr<int> alive = impl->alive;
    impl->inPaint = true;
    impl->paintEvent = e;
    QWidget* w = impl->widget;
    const bool ownBackground = impl->kind == Window::Kind::Plain || impl->kind == Window::Kind::Dialog;
    // Reset before the layers are drawn and read at the end by KeepCovering, so each paint decides
    // afresh for the next one.
    impl->paintCovered = false;
    if (ownBackground) {
        PaintDc dc(impl->owner);
        Message erase{impl->hwnd, WM_ERASEBKGND, WParam(reinterpret_cast<std::uintptr_t>(&dc)), 0, {}, {}};
        WindowAccess::Dispatch(impl, erase, [impl, &dc] {
            if (impl->kind == Window::Kind::Dialog) {
                // A dialog asks itself for its background, as the system's dialogs do.
                Message ask{impl->hwnd,
                            WM_CTLCOLORDLG,
                            WParam(reinterpret_cast<std::uintptr_t>(&dc)),
                            LParam(impl->hwnd),
                            {},
                            {}};
                // A brush chosen through WM_CTLCOLORDLG wins over the colour given to
                // SetBackgroundColor.
                if (WindowAccess::Dispatch(impl, ask, [] { return LResult(0); }) && impl->ctlBrush) {
                    dc.FillRect(impl->owner->GetClientRect(), *impl->ctlBrush);
                    return LResult(1);
                }
            }
            // A dialog without a colour of its own gets the button face. A plain window without
            // one is not filled, and the answer is still 1.
            if (impl->hasBackground || impl->kind == Window::Kind::Dialog) {
                ColorRef bg = impl->hasBackground ? impl->background : GetSysColor(COLOR_BTNFACE);
                dc.FillSolidRect(impl->owner->GetClientRect(), bg);
            }
            return LResult(1);
        });
        if (alive.expired()) return;
    }
    Message paint{impl->hwnd, WM_PAINT, 0, 0, {}, {}};
    WindowAccess::Dispatch(impl, paint, [impl, &base] {
        // The handler may have drawn through the shared painter before calling Default, and the
        // toolkit's paint opens another on the same widget, so the first one is closed here. The
        // parent's colours must be in the palette before base() reads it.
        impl->EndPaintPainter();
        ApplyParentColors(impl);
        base();
        return LResult(0);
    });
    if (alive.expired()) return;
    impl->EndPaintPainter();
    if (w) PaintOverlay(impl, w);
    // The frame is drawn after the text so that it lies on top. A WM_NCPAINT handler that does not
    // call Default replaces the flat border with its own.
    if (impl->kind == Window::Kind::Edit) {
        Message nc{impl->hwnd, WM_NCPAINT, 1, 0, {}, {}};
        WindowAccess::Dispatch(impl, nc, [impl] {
            // The standard frame: a flat one-pixel border.
            PaintDc dc(impl->owner);
            Rect r = impl->owner->GetClientRect();
            dc.DrawEdge(r, EDGE_SUNKEN, BF_FLAT | BF_RECT);
            return LResult(0);
        });
        if (alive.expired()) return;
        impl->EndPaintPainter();
    }
    impl->inPaint = false;
    impl->paintEvent = nullptr;
    if (ownBackground && w) KeepCovering(w, impl->paintCovered);
}

// A key goes through three stages: WM_KEYDOWN, WM_CHAR and the toolkit's own handling. Each needs
// the handler before it to have called Default, which the two flags record. An OnKeyDown that
// swallows the key thus also stops WM_CHAR and the typing of the text. Pressing A without Shift
// sends 0x41 as the key and then 0x61 as the character.
void DispatchKeyPress(Window::Impl* impl, QKeyEvent* e, const std::function<void()>& base) {
    if (OpenSystemMenuForKey(impl, e)) return;
    std::weak_ptr<int> alive = impl->alive;
    bool keyDefault = false;
    Message down{impl->hwnd, WM_KEYDOWN, VirtualKey(e->key()), MakeLParam(1, 0), {}, {}};
    WindowAccess::Dispatch(impl, down, [&] {
        keyDefault = true;
        return LResult(0);
    });
    if (alive.expired() || !keyDefault) return;
    QString text = e->text();
    // Keys that produce no text, such as the arrows, have no WM_CHAR and go straight to the
    // toolkit.
    if (text.isEmpty()) return base();
    bool charDefault = false;
    std::string gbk = ToGbk(text);
    unsigned ch = gbk.empty() ? 0u : static_cast<unsigned char>(gbk[0]);
    // A two-byte character travels in one message with its lead byte high: the GBK bytes D6 D0
    // become 0xD6D0. A lead byte below 0x80 is a complete ASCII character and is sent alone.
    if (gbk.size() >= 2 && ch >= 0x80) ch = (ch << 8) | static_cast<unsigned char>(gbk[1]);
    Message chr{impl->hwnd, WM_CHAR, ch, MakeLParam(1, 0), {}, {}};
    WindowAccess::Dispatch(impl, chr, [&] {
        charDefault = true;
        return LResult(0);
    });
    if (alive.expired()) return;
    if (charDefault) base();
}

// Runs the steps in a fixed order: hover timer, message position, WM_SETCURSOR, the mouse message
// itself, and last the system menu for a right button released. The position is stored first so
// that handlers calling GetMessagePos see this event's point.
void DispatchMouse(Window::Impl* impl, std::uint32_t id, QMouseEvent* e, const std::function<void()>& base) {
    std::weak_ptr<int> alive = impl->alive;
    QPoint p = e->position().toPoint();
    unsigned flags = KeyFlags(e->buttons(), e->modifiers());
    // Each move starts the wait again, so the hover comes once the mouse has rested for hoverMs.
    if (id == WM_MOUSEMOVE && impl->trackHover && impl->widget) {
        if (impl->hoverTimer) impl->widget->killTimer(impl->hoverTimer);
        impl->hoverTimer = impl->widget->startTimer(impl->hoverMs);
    }
    g_mouseWindow = impl;
    if (impl->widget) {
        QPoint g = impl->widget->mapToGlobal(p);
        g_messagePos = {g.x(), g.y()};
    }
    // The cursor is chosen before each mouse message, as on the system.
    Window::Impl* savedCursorWindow = g_cursorWindow;
    // While WM_SETCURSOR runs, SetCursor applies to this window. The former value is put back
    // afterwards because mouse dispatches can nest.
    g_cursorWindow = impl;
    Message sc{impl->hwnd, WM_SETCURSOR, WParam(impl->hwnd), MakeLParam(1, int(id)), {}, {}};
    WindowAccess::Dispatch(impl, sc, [impl] {
        // Reached when the handler calls Default: the widget drops its own cursor and shows its
        // parent's. An edit keeps the one it has.
        if (impl->widget && impl->kind != Window::Kind::Edit) impl->widget->unsetCursor();
        return LResult(0);
    });
    g_cursorWindow = savedCursorWindow;
    if (alive.expired()) return;
    Message m{impl->hwnd, id, flags, MakeLParam(p.x(), p.y()), {}, {}};
    WindowAccess::Dispatch(impl, m, [&base] {
        base();
        return LResult(0);
    });
    if (id == WM_RBUTTONUP && !alive.expired()) OpenSystemMenuForClick(impl, QPoint(g_messagePos.x, g_messagePos.y));
}

void DispatchEnter(Window::Impl* impl, const std::function<void()>& base) {
    impl->mouseInside = true;
    base();
}

// Leave tracking is good for one message. trackLeave is cleared before the dispatch, so a handler
// can ask again from inside OnMouseLeave. Without a request no message is sent and the toolkit
// handles the leave directly. A pending hover is cancelled in both cases.
void DispatchLeave(Window::Impl* impl, const std::function<void()>& base) {
    impl->mouseInside = false;
    // From here on SetCursor must not change a window the mouse has left.
    if (g_mouseWindow == impl) g_mouseWindow = nullptr;
    if (impl->hoverTimer && impl->widget) impl->widget->killTimer(impl->hoverTimer);
    impl->hoverTimer = 0;
    impl->trackHover = false;
    if (!impl->trackLeave) return base();
    impl->trackLeave = false;
    Message m{impl->hwnd, WM_MOUSELEAVE, 0, 0, {}, {}};
    WindowAccess::Dispatch(impl, m, [&base] {
        base();
        return LResult(0);
    });
}

}  // namespace detail

// ---- cursors ----

namespace {
struct CursorTable {
    // Filled by LoadCursor and LoadCursorResource and read by SetCursor. Entries stay for the life
    // of the program, so a handle once given out remains usable.
    std::map<HCursor, QCursor> cursors;
    // A loaded cursor's handle by its file: one per module and id, stable
    // when the same module loads it again.
    std::map<std::filesystem::path, HCursor> byFile;
    HCursor next = 0x10000;  // above the system cursors' ids
};
CursorTable& cursorTable() {
    // Not freed, so that no QCursor is destroyed at exit after the application object has gone.
    static CursorTable* t = new CursorTable;
    return *t;
}
}  // namespace

// Maps a system cursor id to the toolkit's shape and enters it in the table. An id without a shape
// here gives 0 and adds nothing.
HCursor LoadCursor(int systemId) {
    Qt::CursorShape shape;
    switch (systemId) {
        case IDC_ARROW:
            shape = Qt::ArrowCursor;
            break;
        case IDC_IBEAM:
            shape = Qt::IBeamCursor;
            break;
        case IDC_WAIT:
            shape = Qt::WaitCursor;
            break;
        case IDC_CROSS:
            shape = Qt::CrossCursor;
            break;
        case IDC_SIZENWSE:
            shape = Qt::SizeFDiagCursor;
            break;
        case IDC_SIZENESW:
            shape = Qt::SizeBDiagCursor;
            break;
        case IDC_SIZEWE:
            shape = Qt::SizeHorCursor;
            break;
        case IDC_SIZENS:
            shape = Qt::SizeVerCursor;
            break;
        case IDC_SIZEALL:
            shape = Qt::SizeAllCursor;
            break;
        case IDC_HAND:
            shape = Qt::PointingHandCursor;
            break;
        default:
            return 0;
    }
    // System cursors keep their id as handle, so a handle compares equal to
    // LoadCursor of the same id.
    detail::EnsureApp();
    cursorTable().cursors[systemId] = QCursor(shape);
    return systemId;
}

HCursor LoadCursorResource(int resourceId) {
    // A QCursor needs the application object to exist, so this comes before the declaration of
    // `c`.
    detail::EnsureApp();
    QCursor c;
    // The return address lies in the calling code and so tells which module asked. A wrapper
    // around this function would make the request appear to come from the wrapper's module.
    const auto file = detail::LoadCursorPicture(resourceId, c, __builtin_return_address(0));
    if (!file) return 0;
    auto& t = cursorTable();
    // The first file loaded gets 0x10000 and the second 0x10001; loading the first again finds its
    // entry and keeps 0x10000. The 0 is a placeholder, replaced at once for a new entry.
    auto [it, added] = t.byFile.try_emplace(*file, 0);
    if (added) it->second = t.next++;
    t.cursors[it->second] = c;
    return it->second;
}

// Applies to the window whose WM_SETCURSOR is running, or otherwise to the window of the last
// mouse message. A handle that is not in the table is recorded and returned later as the previous
// one, but the widget goes on showing the cursor it had.
HCursor SetCursor(HCursor cursor) {
    HCursor prev = detail::g_cursor;
    detail::g_cursor = cursor;
    Window::Impl* impl = detail::g_cursorWindow ? detail::g_cursorWindow : detail::g_mouseWindow;
    if (impl && impl->widget) {
        auto& t = cursorTable();
        auto it = t.cursors.find(cursor);
        if (it != t.cursors.end()) impl->widget->setCursor(it->second);
        impl->cursor = cursor;
    }
    return prev;
}

HCursor GetCursor() {
    return detail::g_cursor;
}

Hwnd GetFocus() {
    QWidget* w = QApplication::focusWidget();
    return detail::HandleOf(w);
}

Hwnd GetCapture() {
    return detail::g_capture;
}

Point GetMessagePos() {
    return detail::g_messagePos;
}

void detail::SetMessagePos(Point at) {
    g_messagePos = at;
}

// The handle is cleared even when its window no longer exists, so a stale capture cannot remain.
// DestroyWindow calls this while the widget is still attached, because the grab is released
// through the widget.
void ReleaseCapture() {
    if (Window* w = FromHandle(detail::g_capture))
        if (w->impl()->widget) w->impl()->widget->releaseMouse();
    detail::g_capture = 0;
}

// ---- Window ----

namespace {
// The system's own control classes take WM_SETFONT; the layer's drawn ones
// keep the fonts they draw with.
bool TakesDialogFont(Window::Kind kind) {
    switch (kind) {
        case Window::Kind::Button:
        case Window::Kind::Static:
        case Window::Kind::Edit:
        case Window::Kind::Combo:
        case Window::Kind::RichText:
        case Window::Kind::ListBox:
            return true;
        default:
            return false;
    }
}
}  // namespace

Window::Window() : Window(Kind::Plain) {}

// Sets up the state but no widget; that comes with Create. Until then, and again after
// DestroyWindow, impl_->widget is null, which is why the methods below test it.
Window::Window(Kind kind) : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->kind = kind;
}

// Inside this destructor virtual calls reach Window's own versions, as the derived part is already
// gone. A derived class whose OnDestroy must run has to have DestroyWindow called earlier.
// Clearing the owner makes Dispatch fall back to the default for any message still on its way.
Window::~Window() {
    DestroyWindow();
    if (detail::g_cursorWindow == impl_.get()) detail::g_cursorWindow = nullptr;
    if (detail::g_mouseWindow == impl_.get()) detail::g_mouseWindow = nullptr;
    impl_->owner = nullptr;
}

// Fails if the window already has a widget, if a given parent has none, if no widget could be
// made, or if WM_CREATE answers -1. The handle is registered before WM_CREATE, so the handler can
// already send messages and create children. After DestroyWindow the same object can be created
// again.
bool Window::Create(const std::string& text, std::uint32_t style, const Rect& rect, Window* parent, int id) {
    detail::EnsureApp();
    if (impl_->widget) return false;
    QWidget* parentWidget = parent ? parent->impl()->widget.data() : nullptr;
    if (parent && !parentWidget) return false;
    impl_->style = style;
    impl_->id = id;
    QWidget* w = detail::MakeWidget(impl_.get(), (style & WS_CHILD) ? parentWidget : nullptr);
    if (!w) return false;
    impl_->widget = w;
    if ((style & WS_CHILD) && impl_->kind == Kind::Dialog)
        w->setParent(parentWidget, Qt::Widget);  // a page, not a window
    if (!(style & WS_CHILD)) {
        Qt::WindowFlags f = Qt::Window;
        if (impl_->kind == Kind::Dialog) f = Qt::Dialog;
        // Compared with the whole mask, so a popup that has just some of the WS_CAPTION bits
        // counts as having no caption and gets no frame.
        if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
        if (parentWidget)
            w->setParent(parentWidget, f);
        else
            w->setWindowFlags(f);
    }
    impl_->hwnd = detail::RegisterWindow(impl_.get());
    detail::SetOwnHandle(w, impl_->hwnd);
    // The dialog manager's WM_SETFONT with the template's font; a SetFont of
    // the dialog's code later replaces it.
    if ((style & WS_CHILD) && parent && parent->impl_->controlFont && TakesDialogFont(impl_->kind))
        w->setFont(detail::ToQFont(*parent->impl_->controlFont));
    // Negative sizes are cut to 0: a rectangle from left 10 to right 5 gives width 0, not -5.
    w->setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    detail::SetWidgetText(impl_.get(), detail::FromGbk(text));
    if (style & WS_DISABLED) w->setEnabled(false);
    WindowAccess::MakeParts(this);
    std::weak_ptr<int> alive = impl_->alive;
    Message m{impl_->hwnd, WM_CREATE, 0, 0, {}, {}};
    LResult r = WindowAccess::Dispatch(impl_.get(), m, [] { return LResult(0); });
    // The handler may have destroyed the window, or even the object behind `this`, so no member is
    // touched on this path.
    if (alive.expired()) return false;
    if (r == -1) {
        DestroyWindow();
        return false;
    }
    // Showing comes last, so what WM_CREATE set up is in place when the window first appears.
    if (style & WS_VISIBLE)
        w->show();
    else if (style & WS_CHILD)
        w->hide();  // made explicit: the toolkit would show it with a parent not shown yet
    return true;
}

// Takes the window apart from the children upwards. WM_DESTROY goes out while handle and widget
// still work; then timers, capture and the global pointers are released, the handle is
// unregistered and the widget is let go. Without a widget the call does nothing, so the destructor
// may repeat it.
void Window::DestroyWindow() {
    QWidget* w = impl_->widget;
    if (!w) return;
    // Children first, so each gets its WM_DESTROY while its parent still exists.
    for (QObject* child : w->children()) {
        auto* cw = qobject_cast<QWidget*>(child);
        if (!cw) continue;
        if (Window* c = FromHandle(detail::OwnHandle(cw))) {
            // The toolkit deletes a child widget along with its parent, so the child need not ask
            // for its own deletion. If this window's widget is toolkitOwned, it is not deleted
            // here and the child must see to itself.
            c->impl()->goesWithParent = !impl_->toolkitOwned;
            c->DestroyWindow();
        }
    }
    Message m{impl_->hwnd, WM_DESTROY, 0, 0, {}, {}};
    WindowAccess::Dispatch(impl_.get(), m, [] { return LResult(0); });
    // The widget outlives this call until its deferred deletion, and its timers would go on firing
    // until then.
    for (auto& [id, qtId] : impl_->timers) w->killTimer(qtId);
    impl_->timers.clear();
    if (impl_->hoverTimer) w->killTimer(impl_->hoverTimer);
    impl_->hoverTimer = 0;
    if (detail::g_capture == impl_->hwnd) ReleaseCapture();
    if (detail::g_cursorWindow == impl_.get()) detail::g_cursorWindow = nullptr;
    if (detail::g_mouseWindow == impl_.get()) detail::g_mouseWindow = nullptr;
    detail::UnregisterWindow(impl_->hwnd);
    impl_->hwnd = 0;
    impl_->EndPaintPainter();
    // Cleared after the last use through impl_; the local `w` carries the widget through the
    // remaining steps.
    impl_->widget = nullptr;
    // The toolkit object may be inside its own event handler: it goes later.
    detail::SetOwnHandle(w, 0);
    if (!impl_->toolkitOwned) {
        // Past its WM_DESTROY: the window hears of no show-window change.
        detail::QuietHide quiet(w);
        w->hide();
    }
    if (auto* host = dynamic_cast<detail::HostBase*>(w)) host->Detach();
    // Its parent's toolkit object deletes a part it owns.
    if (!impl_->toolkitOwned && !impl_->goesWithParent) w->deleteLater();
    impl_->goesWithParent = false;
    // Replacing the token expires the weak pointers held further up the call stack. They see the
    // window as gone although this object lives on, and a later Create starts with a fresh token.
    impl_->alive = std::make_shared<int>(0);
}

Hwnd Window::GetSafeHwnd() const {
    return impl_->hwnd;
}

Window* Window::GetParent() const {
    if (!impl_->widget) return nullptr;
    return FromHandle(detail::HandleOf(impl_->widget->parentWidget()));
}

Hwnd Window::GetParentHwnd() const {
    Window* p = GetParent();
    return p ? p->GetSafeHwnd() : 0;
}

void Window::SetDlgCtrlID(int id) {
    impl_->id = id;
}

int Window::GetDlgCtrlID() const {
    return impl_->id;
}

Window* Window::GetDlgItem(int id) const {
    if (!impl_->widget) return nullptr;
    // Topmost first, as the system searches: a control above a panel wins.
    const QObjectList& children = impl_->widget->children();
    // The toolkit keeps children in stacking order with the last on top, hence the reverse walk.
    // Direct children alone are searched, and among equal ids the topmost wins.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* cw = qobject_cast<QWidget*>(*it);
        if (!cw) continue;
        Window* c = FromHandle(detail::OwnHandle(cw));
        if (c && c->GetDlgCtrlID() == id) return c;
    }
    return nullptr;
}

// Takes a point in client coordinates and looks at direct children. isVisibleTo asks whether a
// child would show if this window did, so the search also works while the window itself is hidden.
// A widget without a window is passed over and the one beneath it can still be found.
Window* Window::ChildWindowFromPoint(Point pt) const {
    if (!impl_->widget) return nullptr;
    // Topmost first, as the system searches: a control above a panel wins.
    const QObjectList& children = impl_->widget->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* cw = qobject_cast<QWidget*>(*it);
        if (!cw || !cw->isVisibleTo(impl_->widget) || !cw->geometry().contains(pt.x, pt.y)) continue;
        if (Window* c = FromHandle(detail::OwnHandle(cw))) return c;
    }
    return nullptr;
}

std::uint32_t Window::GetStyle() const {
    return impl_->style;
}
void Window::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
    // Bits are removed before others are added, so a bit named in both ends up set: style 5 with
    // remove 4 and add 6 gives 7. This changes the stored style and not the widget.
    impl_->style = (impl_->style & ~remove) | add;
}

void Window::SetWindowText(const std::string& text) {
    if (impl_->widget) detail::SetWidgetText(impl_.get(), detail::FromGbk(text));
}

std::string Window::GetWindowText() const {
    return impl_->widget ? detail::ToGbk(detail::GetWidgetText(impl_.get())) : std::string();
}

Rect Window::GetClientRect() const {
    if (!impl_->widget) return {};
    return Rect{0, 0, impl_->widget->width(), impl_->widget->height()};
}

// The widget's own area at its place on the screen. A frame drawn by the window manager is not
// included, so the size equals that of GetClientRect.
Rect Window::GetWindowRect() const {
    if (!impl_->widget) return {};
    QPoint tl = impl_->widget->mapToGlobal(QPoint(0, 0));
    return Rect{tl.x(), tl.y(), tl.x() + impl_->widget->width(), tl.y() + impl_->widget->height()};
}

void Window::ScreenToClient(Point& p) const {
    if (!impl_->widget) return;
    QPoint q = impl_->widget->mapFromGlobal(QPoint(p.x, p.y));
    p = {q.x(), q.y()};
}
void Window::ClientToScreen(Point& p) const {
    if (!impl_->widget) return;
    QPoint q = impl_->widget->mapToGlobal(QPoint(p.x, p.y));
    p = {q.x(), q.y()};
}
// The two corners are converted one by one; Rect's right and bottom are treated as plain
// coordinates.
void Window::ScreenToClient(Rect& r) const {
    Point a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(a);
    ScreenToClient(b);
    r = {a.x, a.y, b.x, b.y};
}
void Window::ClientToScreen(Rect& r) const {
    Point a{r.left, r.top}, b{r.right, r.bottom};
    ClientToScreen(a);
    ClientToScreen(b);
    r = {a.x, a.y, b.x, b.y};
}

// For a child the position is relative to its parent, for a top-level window to the screen.
// Negative sizes are cut to 0.
void Window::MoveWindow(int x, int y, int width, int height, bool repaint) {
    if (!impl_->widget) return;
    impl_->widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
    if (repaint) impl_->widget->update();
}

void Window::CenterOnScreen() {
    if (!impl_->widget) return;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // A window 400 wide on a screen of 1920 gets x = 760. One wider than the screen gets a
    // negative x and sticks out equally on both sides.
    MoveWindow((sw - impl_->widget->width()) / 2, (sh - impl_->widget->height()) / 2, impl_->widget->width(),
               impl_->widget->height());
}

// Minimizing, maximizing and restoring apply to top-level windows. For a child these commands fall
// through to the last branch and simply show it.
void Window::ShowWindow(int cmd) {
    if (!impl_->widget) return;
    QWidget* w = impl_->widget;
    if (cmd == SW_HIDE)
        w->hide();
    else if ((cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) && w->isWindow())
        w->showMinimized();
    else if (cmd == SW_MAXIMIZE && w->isWindow()) {
        // Read before maximizing, since afterwards geometry() no longer gives the normal
        // rectangle.
        const QRect normal = w->geometry();
        w->showMaximized();
        // Without a window manager (the offscreen platform of tests and
        // screenshots) the window takes the work area itself.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            w->setProperty("platform_ui_normal", normal);
            if (QScreen* screen = w->screen()) w->setGeometry(screen->availableGeometry());
        }
    } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && w->isWindow() && (w->isMinimized() || w->isMaximized())) {
        // Read before showNormal, which clears the maximized state. The kept rectangle is used
        // just for a window that was maximized, not for one coming back from being minimized.
        const bool zoomed = w->isMaximized();
        w->showNormal();
        const QVariant normal = w->property("platform_ui_normal");
        if (zoomed && normal.isValid()) w->setGeometry(normal.toRect());
    }
    else
        w->show();
}

bool Window::IsZoomed() const {
    QWidget* w = impl_->widget;
    return w && w->isWindow() && w->isMaximized();
}

bool Window::IsIconic() const {
    QWidget* w = impl_->widget;
    return w && w->isWindow() && w->isMinimized();
}

// WM_SIZING carries the address of the local copy. SendMessage returns after the handler has run,
// so whatever the handler wrote into the rectangle is what gets applied; the caller's own
// rectangle stays unchanged.
void Window::SizeFromEdge(unsigned edge, Rect proposed) {
    QWidget* w = impl_->widget;
    if (!w || !w->isWindow()) return;
    SendMessage(WM_SIZING, edge, LParam(reinterpret_cast<std::intptr_t>(&proposed)));
    // The layer's window rectangle (GetWindowRect) is the rectangle WM_SIZING carries.
    w->setGeometry(proposed.left, proposed.top, std::max(0, proposed.Width()), std::max(0, proposed.Height()));
}

void Window::SetOpacity(unsigned char alpha) {
    if (QWidget* w = impl_->widget; w && w->isWindow()) w->setWindowOpacity(alpha / 255.0);
}

unsigned char Window::GetOpacity() const {
    QWidget* w = impl_->widget;
    // Adding 0.5 rounds to the nearest step, so a product of 127.99 reads back as 128 and not 127.
    // A child or a window without a widget reports full opacity.
    return w && w->isWindow() ? static_cast<unsigned char>(w->windowOpacity() * 255.0 + 0.5) : 255;
}

void Window::SetTopMost(bool topMost) {
    QWidget* w = impl_->widget;
    if (!w || !w->isWindow()) return;
    // Noted before the flag changes, so that a hidden window stays hidden and a shown one comes
    // back.
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);  // hides the window, as the toolkit does
    if (shown) w->show();
}

bool Window::IsTopMost() const {
    QWidget* w = impl_->widget;
    return w && (w->windowFlags() & Qt::WindowStaysOnTopHint);
}

void Window::SetForegroundWindow() {
    QWidget* w = impl_->widget;
    if (!w) return;
    // window() gives the top-level widget, so calling this on a child brings its whole window
    // forward.
    w->window()->raise();
    w->window()->activateWindow();
}

bool Window::IsWindowVisible() const {
    return impl_->widget && impl_->widget->isVisible();
}

// Keeps the WS_DISABLED bit in step with the widget, so GetStyle reports the window's own setting.
void Window::EnableWindow(bool enable) {
    if (!impl_->widget) return;
    impl_->widget->setEnabled(enable);
    if (enable)
        impl_->style &= ~WS_DISABLED;
    else
        impl_->style |= WS_DISABLED;
}

bool Window::IsWindowEnabled() const {
    // Also false while a parent is disabled, because the toolkit counts ancestors; the window's
    // own WS_DISABLED bit may be clear at that time.
    return impl_->widget && impl_->widget->isEnabled();
}

void Window::Invalidate(bool erase) {
    InvalidateRect(nullptr, erase);
}

// Schedules a paint of the area, or of the whole window when `r` is null. The overlay is wiped
// there as well, or PaintOverlay would bring its old pixels back.
void Window::InvalidateRect(const Rect* r, bool /*erase*/) {
    QWidget* w = impl_->widget;
    if (!w) return;
    QRect area = r ? detail::ToQRect(*r) : w->rect();
    if (!impl_->overlay.isNull()) {
        QPainter p(&impl_->overlay);
        // Filling with a transparent colour in the normal mode would change nothing; the clear
        // mode really empties the pixels.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(area, Qt::transparent);
    }
    w->update(area);
}

void Window::UpdateWindow() {
    // repaint() paints at once, where update() waits for the event loop. WM_PAINT handlers
    // therefore run before this returns.
    if (impl_->widget) impl_->widget->repaint();
}

void Window::RedrawWindow() {
    Invalidate(true);
    UpdateWindow();
}

void Window::SetFocus() {
    if (impl_->widget) impl_->widget->setFocus(Qt::OtherFocusReason);
}

bool Window::HasFocus() const {
    return impl_->widget && impl_->widget->hasFocus();
}

// The window receives mouse events wherever the mouse is, until ReleaseCapture or DestroyWindow
// ends it.
void Window::SetCapture() {
    if (!impl_->widget) return;
    impl_->widget->grabMouse();
    detail::g_capture = impl_->hwnd;
}

void Window::SetTimer(std::uintptr_t id, unsigned elapseMs) {
    QWidget* w = impl_->widget;
    if (!w) return;
    // Setting an id again replaces its timer. Without this the old toolkit timer would keep
    // running with no id left to stop it by.
    KillTimer(id);
    // An interval of 0 is raised to 1 ms, so the timer does not fire on every turn of the event
    // loop.
    impl_->timers[id] = w->startTimer(int(std::max(1u, elapseMs)), Qt::PreciseTimer);
}

void Window::KillTimer(std::uintptr_t id) {
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) return;
    if (impl_->widget) impl_->widget->killTimer(it->second);
    impl_->timers.erase(it);
}

// Each request is good for one message: DispatchLeave and OnHoverTimer clear the flags as they
// deliver. Both kinds can be asked for in one call. It fails when there is no widget to run the
// timer.
bool Window::TrackMouseEvent(unsigned flags, unsigned hoverMs) {
    QWidget* w = impl_->widget;
    if (!w) return false;
    if (flags & TME_LEAVE) {
        impl_->trackLeave = true;
        // Asked while the mouse is already outside: the leave comes at once.
        if (!impl_->mouseInside) {
            impl_->trackLeave = false;
            // Posted rather than sent, so the caller finishes before its leave handler runs.
            PostMessage(WM_MOUSELEAVE);
        }
    }
    if (flags & TME_HOVER) {
        impl_->trackHover = true;
        // The default wait is 400 ms, and a wait of 0 becomes 1.
        impl_->hoverMs = hoverMs == HOVER_DEFAULT ? 400 : int(std::max(1u, hoverMs));
        // A wait already running is ended first, so that one timer at a time can lead to a hover.
        if (impl_->hoverTimer) w->killTimer(impl_->hoverTimer);
        impl_->hoverTimer = w->startTimer(impl_->hoverMs);
    }
    return true;
}

// Turns the region into a widget mask in client coordinates; what lies outside is neither shown
// nor hit by the mouse. The region is also kept in impl_ for HasWindowRgn.
void Window::SetWindowRgn(const Region& region, bool redraw) {
    QWidget* w = impl_->widget;
    if (!w) return;
    impl_->region = region;
    const Rect& r = region.rect;
    switch (region.shape) {
        case Region::Shape::None:
            w->clearMask();
            break;
        case Region::Shape::Rect:
            w->setMask(QRegion(detail::ToQRect(r)));
            break;
        case Region::Shape::Ellipse:
            w->setMask(QRegion(detail::ToQRect(r), QRegion::Ellipse));
            break;
        case Region::Shape::RoundRect: {
            // QRegion has no rounded rectangle, so the shape is drawn into a bitmap in which
            // color1 marks the visible part. The bitmap has the widget's present size and does not
            // follow a later resize.
            QBitmap mask(w->size());
            mask.fill(Qt::color0);
            QPainter p(&mask);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::color1);
            // The region gives full ellipse widths and the toolkit wants radii, so an ellipse 20
            // wide becomes a radius of 10.
            p.drawRoundedRect(detail::ToQRect(r), region.ellipseWidth / 2.0, region.ellipseHeight / 2.0);
            p.end();
            w->setMask(mask);
            break;
        }
    }
    if (redraw) w->update();
}

bool Window::HasWindowRgn() const {
    return impl_->region.shape != Region::Shape::None;
}

bool Window::WindowRgnContains(Point pt) const {
    if (!impl_->widget) return false;
    // An empty mask counts as no region, and the whole client area is then inside.
    if (impl_->widget->mask().isEmpty()) return GetClientRect().Contains(pt);
    return impl_->widget->mask().contains(QPoint(pt.x, pt.y));
}

// Text and delay are stored even without a widget, so the getters return them in the original
// encoding and SetToolTipTextColor can build the tip again. In a coloured tip the text is escaped,
// so "a<b" appears as written and not as markup.
void Window::SetToolTip(const std::string& text, int delayMs) {
    impl_->tooltip = text;
    impl_->tooltipDelay = delayMs;
    if (!impl_->widget) return;
    QString tip = detail::FromGbk(text);
    // A coloured tip is drawn as rich text in its colour; an empty one shows nothing.
    if (impl_->tooltipColor && !tip.isEmpty())
        tip = QStringLiteral("<span style=\"color:%1\">%2</span>")
                  .arg(detail::ToQColor(*impl_->tooltipColor).name(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal));
    impl_->widget->setToolTip(tip);
    // A negative delay stores an invalid QVariant, which removes the property from the widget.
    impl_->widget->setProperty("platform_ui_tooltip_delay", delayMs >= 0 ? QVariant(delayMs) : QVariant());
}

void Window::SetToolTipTextColor(ColorRef color) {
    impl_->tooltipColor = color;
    SetToolTip(impl_->tooltip, impl_->tooltipDelay);
}

std::optional<ColorRef> Window::GetToolTipTextColor() const {
    return impl_->tooltipColor;
}

std::string Window::GetToolTip() const {
    return impl_->tooltip;
}
int Window::GetToolTipDelay() const {
    return impl_->tooltipDelay;
}

// Renders the widget and its children into an image that starts out transparent, so places nobody
// paints stay see-through. Rendering makes the widgets paint, so their paint handlers run during
// this call. Without a widget or with an empty size the image returned is empty.
Image Window::PrintClient() const {
    Image out;
    QWidget* w = impl_->widget;
    if (!w || w->width() <= 0 || w->height() <= 0) return out;
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    detail::ImageOf(out) = img;
    return out;
}

LResult Window::SendMessage(std::uint32_t id, WParam w, LParam l) {
    return platform::ui::SendMessage(GetSafeHwnd(), id, w, l);
}

bool Window::PostMessage(std::uint32_t id, WParam w, LParam l) {
    return platform::ui::PostMessage(GetSafeHwnd(), id, w, l);
}

void Window::SetBackgroundColor(ColorRef color) {
    impl_->background = color;
    impl_->hasBackground = true;
    if (impl_->widget) impl_->widget->update();
}

// Runs the default behaviour of the message being handled, at most once: the closure is taken out
// first, so a second call for the same message returns 0. The member is set to null explicitly
// because a moved-from std::function has no specified content.
LResult Window::Default() {
    auto f = std::move(impl_->defaultFn);
    impl_->defaultFn = nullptr;
    return f ? f() : 0;
}

void Window::OnPaint() {
    Default();
}

bool Window::OnEraseBkgnd(Dc& /*dc*/) {
    return Default() != 0;
}

void Window::OnClose() {
    Default();
}

// Unpacks each message and calls its handler; an id without a case goes to Default. Whether the
// toolkit's own behaviour runs is up to the handler: one that does not call Default suppresses it.
LResult Window::WindowProc(const Message& m) {
    switch (m.id) {
        case WM_CREATE:
            return OnCreate();
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            // wParam holds the address of a device context on the sender's stack, so a handler
            // must not keep the reference after it returns.
            return OnEraseBkgnd(*reinterpret_cast<Dc*>(std::uintptr_t(m.wParam))) ? 1 : 0;
        case WM_NCPAINT:
            OnNcPaint();
            return 0;
        case WM_SIZE:
            OnSize(unsigned(m.wParam), LoWord(std::uint64_t(m.lParam)), HiWord(std::uint64_t(m.lParam)));
            return 0;
        case WM_SHOWWINDOW:
            OnShowWindow(m.wParam != 0, unsigned(m.lParam));
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_TIMER:
            OnTimer(std::uintptr_t(m.wParam));
            return 0;
        case WM_SETFOCUS:
            OnSetFocus(Hwnd(m.wParam));
            return 0;
        case WM_KILLFOCUS:
            OnKillFocus(Hwnd(m.wParam));
            return 0;
        case WM_ENABLE:
            OnEnable(m.wParam != 0);
            return 0;
        case WM_SETCURSOR:
            return OnSetCursor(Hwnd(m.wParam), unsigned(LoWord(std::uint64_t(m.lParam))),
                               unsigned(HiWord(std::uint64_t(m.lParam))))
                       ? 1
                       : 0;
        case WM_MOUSEMOVE:
            OnMouseMove(unsigned(m.wParam), PointFromLParam(m.lParam));
            return 0;
        case WM_LBUTTONDOWN:
            OnLButtonDown(unsigned(m.wParam), PointFromLParam(m.lParam));
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp(unsigned(m.wParam), PointFromLParam(m.lParam));
            return 0;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(unsigned(m.wParam), PointFromLParam(m.lParam));
            return 0;
        case WM_RBUTTONDOWN:
            OnRButtonDown(unsigned(m.wParam), PointFromLParam(m.lParam));
            return 0;
        case WM_RBUTTONUP:
            OnRButtonUp(unsigned(m.wParam), PointFromLParam(m.lParam));
            return 0;
        case WM_MOUSEHOVER:
            OnMouseHover(unsigned(m.wParam), PointFromLParam(m.lParam));
            return 0;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(unsigned(m.wParam), unsigned(LoWord(std::uint64_t(m.lParam))), 0);
            return 0;
        case WM_KEYUP:
            OnKeyUp(unsigned(m.wParam), unsigned(LoWord(std::uint64_t(m.lParam))), 0);
            return 0;
        case WM_CHAR:
            OnChar(unsigned(m.wParam), unsigned(LoWord(std::uint64_t(m.lParam))), 0);
            return 0;
        case WM_COMMAND:
            // True means handled and ends the matter; otherwise the default decides the result.
            if (OnCommand(unsigned(LoWord(m.wParam)), unsigned(HiWord(m.wParam)), Hwnd(m.lParam))) return 0;
            return Default();
        case WM_COPYDATA:
            return OnCopyData(Hwnd(m.wParam), std::uintptr_t(m.lParam), m.data);
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC: {
            // Indexed by the distance of the message id from WM_CTLCOLOREDIT, so the order must
            // follow the message numbers. The two bare numbers fill the places of ids that have no
            // case here.
            static constexpr unsigned kinds[] = {CTLCOLOR_EDIT, 2, CTLCOLOR_BTN,
                                                 CTLCOLOR_DLG,  5, CTLCOLOR_STATIC};
            // The brush is stored as well as reported, since a result of 1 cannot carry its
            // colour; ApplyParentColors and the dialog's erase read it from here after the
            // dispatch.
            impl_->ctlBrush = OnCtlColor(*reinterpret_cast<Dc*>(std::uintptr_t(m.wParam)),
                                         FromHandle(Hwnd(m.lParam)), kinds[m.id - WM_CTLCOLOREDIT]);
            return impl_->ctlBrush ? 1 : 0;
        }
        case WM_SETTEXT:
            SetWindowText(m.text);
            return 1;
        case WM_SYSCOMMAND:
            return detail::DefaultSysCommand(this, unsigned(m.wParam));
        case WM_NCLBUTTONDOWN:
            if (m.wParam == HTCAPTION) detail::BeginCaptionDrag(impl_.get());
            return 0;
        default:
            return Default();
    }
}

}  // namespace platform::ui

#include "platform/ui/app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QThread>
#include <QTimer>

#include <unistd.h>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "internal.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/ui/quit.h"

namespace platform::ui::detail {

unsigned VirtualKey(int qtKey);  // window.cpp

QString FromGbk(std::string_view gbk) {
    if (gbk.empty()) return {};
    auto wide = platform::GbkToUtf16(gbk);
    return QString::fromUtf16(wide.text.data(), qsizetype(wide.text.size()));
}

std::string ToGbk(const QString& text) {
    if (text.isEmpty()) return {};
    std::u16string_view wide(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    return platform::Utf16ToGbk(wide).text;
}

namespace {

const QEvent::Type kWorkEvent = QEvent::Type(QEvent::User + 0x5A1);

// The toolkit's event queue locks with futexes of its own, which ThreadSanitizer
// cannot see: to it the poster's writes (the work and what it captured) would
// race the UI thread's reads. The work passes under a lock of ours, taken once
// the poster has built it and again before the UI thread runs it; the lock is
// static, as one inside the event would itself be memory handed over unseen.
std::mutex g_handover;

class WorkEvent : public QEvent {
public:
    WorkEvent(std::function<void()> w, QEvent::Type type) : QEvent(type) {
        std::lock_guard<std::mutex> lock(g_handover);
        work_ = std::move(w);
    }
    // Work never run (its library went) is destroyed out of the lock: what it
    // holds may post in turn.
    ~WorkEvent() override { (void)Take(); }
    std::function<void()> Take() {
        std::lock_guard<std::mutex> lock(g_handover);
        return std::move(work_);
    }

private:
    std::function<void()> work_;
};

// Lives on the UI thread; runs the work posted to it in order.
class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override {
        auto* posted = dynamic_cast<WorkEvent*>(e);
        if (!posted) return QObject::event(e);
        std::function<void()> work = posted->Take();
        try {
            if (work) work();
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "platform/ui: a message handler failed: %s\n", ex.what());
        } catch (...) {
            std::fprintf(stderr, "platform/ui: a message handler failed\n");
        }
        return true;
    }
};

// Tool tips wait the delay their window asked for (the system sets it per tool).
class ToolTipDelayStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_ToolTip_WakeUpDelay && widget) {
            QVariant delay = widget->property("platform_ui_tooltip_delay");
            if (delay.isValid()) return delay.toInt();
        }
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Which keys are down, from every key event the application sees before its
// widget does (GetKeyState).
std::set<unsigned> g_keysDown;  // UI thread only
QPointer<QWidget> g_keyTarget;   // the window the last key press was for
QEvent* g_keyEvent = nullptr;
class KeyStateFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            g_keysDown.insert(VirtualKey(static_cast<QKeyEvent*>(e)->key()));
            // The event climbing to the parents of its first widget is the same press.
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && (e != g_keyEvent || !g_keyTarget || !w->isAncestorOf(g_keyTarget))) g_keyTarget = w;
            g_keyEvent = e;
        } else if (e->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (!k->isAutoRepeat()) g_keysDown.erase(VirtualKey(k->key()));
        } else if (e->type() == QEvent::ApplicationDeactivate) {
            g_keysDown.clear();  // the releases go to another program now
        }
        return false;
    }
};

std::once_flag g_appOnce;
std::atomic<Dispatcher*> g_dispatcher{nullptr};
std::atomic<bool> g_uiThreadKnown{false};
std::thread::id g_uiThread;

int g_argc = 1;
char g_arg0[] = "suite";
char* g_argv[] = {g_arg0, nullptr};

// The web engine writes the environment as it starts (its switches below and
// a graphics driver's option of its own). A write that adds a variable moves
// the environment's array while other threads may read it (libcurl looks up
// its proxy on every request of a background report): a crash. So each of
// them is put in place while the program is still one thread, at load and
// again before the application (main may have chosen the offscreen platform);
// the engine's own writes then only replace a value with the same one.
void PrepareWebEnvironment() {
    // As root the engine's sandbox cannot run.
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Without a GPU device, or without a display at all, it renders in software.
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if ((qpa && std::strcmp(qpa, "offscreen") == 0) || ::access("/dev/dri", F_OK) != 0) {
        const char* old = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
        std::string flags = old ? old : "";
        if (flags.find("--disable-gpu") == std::string::npos) {
            if (!flags.empty()) flags += ' ';
            flags += "--disable-gpu";
            ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
        }
    }
    ::setenv("force_s3tc_enable", "true", 0);
}

[[maybe_unused]] const bool g_webEnvironmentAtLoad = (PrepareWebEnvironment(), true);
}  // namespace

void EnsureApp() {
    std::call_once(g_appOnce, [] {
        PrepareWebEnvironment();
        if (!QCoreApplication::instance()) {
            // Made once and kept to the end of the process: destroying it during
            // exit would race the static objects of the modules still loaded.
            // The web view's engine shares the application's GL contexts.
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
            new QApplication(g_argc, g_argv);
            QApplication::setQuitOnLastWindowClosed(false);
            // Standard controls draw in the system's dialog font ("宋体" 12).
            QApplication::setFont(ToQFont(DefaultLogFont()));
            QApplication::setStyle(new ToolTipDelayStyle);
        }
        qApp->installEventFilter(new KeyStateFilter);
        QuietAccessibilityWhileUnused();
        g_uiThread = std::this_thread::get_id();
        g_uiThreadKnown = true;
        g_dispatcher = new Dispatcher;
        StartRemoteServer();
    });
}

bool AppMade() {
    return g_dispatcher.load() != nullptr;
}

QWidget* KeyPressTarget() {
    return g_keyTarget;
}

namespace {

// Work a library posts holds that library's code (its closure, the function's
// manager): once the library is unmapped, neither running nor deleting it is
// possible. So each library's work goes with an event type of its own, found
// from the library that holds the closure's type information, and the
// library's last free takes its queued work out while it is still mapped. The
// toolkit keeps one queue for every type: the order stays as posted.
struct WorkTypes {
    std::mutex lock;
    std::map<void*, QEvent::Type> byLibrary;  // by the loader's handle
    std::vector<QEvent::Type> spare;          // of libraries gone: loaded again and again, they reuse them
};
WorkTypes& TheWorkTypes() {
    static WorkTypes* t = new WorkTypes;  // libraries are freed during exit too
    return *t;
}

QEvent::Type WorkTypeOf(const std::function<void()>& work) {
    void* library = work ? platform::LoadedModuleAt(&work.target_type()) : nullptr;
    if (!library) return kWorkEvent;  // the program's or the layer's: never unloaded
    WorkTypes& t = TheWorkTypes();
    std::lock_guard<std::mutex> lock(t.lock);
    auto it = t.byLibrary.find(library);
    if (it != t.byLibrary.end()) return it->second;
    int type = -1;
    if (!t.spare.empty()) {
        type = t.spare.back();
        t.spare.pop_back();
    } else {
        type = QEvent::registerEventType();
    }
    if (type < 0) return kWorkEvent;  // the toolkit's types are used up: posted as before
    t.byLibrary.emplace(library, QEvent::Type(type));
    return QEvent::Type(type);
}

void DropWorkOf(void* library) {
    WorkTypes& t = TheWorkTypes();
    QEvent::Type type;
    {
        std::lock_guard<std::mutex> lock(t.lock);
        auto it = t.byLibrary.find(library);
        if (it == t.byLibrary.end()) return;  // it never posted work
        type = it->second;
        t.byLibrary.erase(it);
    }
    // Its windows are gone with their owner, so the work has nothing left to
    // run for; the toolkit deletes the events on this thread, at once.
    if (Dispatcher* d = g_dispatcher.load()) QCoreApplication::removePostedEvents(d, type);
    std::lock_guard<std::mutex> lock(t.lock);
    t.spare.push_back(type);
}

[[maybe_unused]] const bool g_unloadHookSet = (platform::SetModuleUnloadHook(&DropWorkOf), true);

void Post(std::function<void()> work, QEvent::Type type) {
    Dispatcher* d = g_dispatcher.load();
    if (!d) return;  // no UI yet: nothing to deliver to
    QCoreApplication::postEvent(d, new WorkEvent(std::move(work), type));
}

}  // namespace

void PostToUi(std::function<void()> work) {
    Post(std::move(work), kWorkEvent);
}

void PostLibraryWork(std::function<void()> work) {
    const QEvent::Type type = WorkTypeOf(work);
    Post(std::move(work), type);
}

}  // namespace platform::ui::detail

namespace platform::ui {

namespace {

// A toolkit object destroyed outside every loop and handler goes later, and
// only a running loop sends that: with no loop running, each pump sent the
// whole growing list of them round again and the objects were never freed.
// They go here when the pump itself is at that outermost level; inside a
// handler they wait, as the handler may belong to one of them.
void SendTopLevelDeletes() {
    QObject probe;
    auto* e = new QDeferredDeleteEvent;
    QCoreApplication::postEvent(&probe, e);
    const bool outermost = e->loopLevel() == 0;
    QCoreApplication::removePostedEvents(&probe, QEvent::DeferredDelete);
    if (outermost) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

short GetKeyState(unsigned vk) {
    return vk && detail::g_keysDown.count(vk) ? short(-128) : short(0);
}

void InitUi() {
    detail::EnsureApp();
}

bool IsUiThread() {
    return detail::g_uiThreadKnown && std::this_thread::get_id() == detail::g_uiThread;
}

int RunMessageLoop() {
    detail::EnsureApp();
    if (IsQuitPending()) return PendingQuitCode();
    return QApplication::exec();
}

void QuitMessageLoop(int code) {
    QCoreApplication::exit(code);
}

void PumpMessages() {
    detail::EnsureApp();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    SendTopLevelDeletes();
}

bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    detail::EnsureApp();
    QElapsedTimer t;
    t.start();
    // On the UI thread the wait ends with the next event (work another thread
    // hands over, a timer) or after a millisecond for a condition no event
    // announces; a fixed sleep made every hand-over wait for it.
    const bool uiThread = IsUiThread();
    SendTopLevelDeletes();
    while (!done()) {
        if (t.elapsed() >= timeout.count()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
        if (done()) break;
        if (uiThread) {
            QTimer wake;
            wake.setSingleShot(true);
            wake.setTimerType(Qt::PreciseTimer);
            wake.start(1);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } else {
            QThread::msleep(1);
        }
    }
    return true;
}

void PumpMessagesFor(std::chrono::milliseconds time) {
    PumpMessagesUntil([] { return false; }, time);
}

void RunOnUiThread(std::function<void()> work) {
    detail::PostLibraryWork(std::move(work));
}

void RunOnUiThreadAndWait(const std::function<void()>& work) {
    if (IsUiThread() || !detail::g_dispatcher.load()) {
        if (!detail::g_dispatcher.load()) detail::EnsureApp();
        work();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    detail::PostToUi([&] {
        try {
            work();
        } catch (...) {
        }
        std::lock_guard<std::mutex> lock(m);
        done = true;
        cv.notify_one();
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return done; });
}

}  // namespace platform::ui

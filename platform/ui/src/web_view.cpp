#include "platform/ui/web_view.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal.h"
#include "platform/ui/app.h"
#include "platform/ui/page_printer.h"
#include "web_engine.h"

namespace platform::ui {

namespace {

// The engine's module beside this library, loaded with the first view.
struct EngineModule {
    detail::MakeWebEngineFn make = nullptr;
    detail::EndWebEngineFn end = nullptr;
};

const EngineModule& Engine() {
    static const EngineModule module = [] {
        EngineModule m;
        Dl_info self{};
        if (!::dladdr(reinterpret_cast<void*>(&Engine), &self) || !self.dli_fname) return m;
        std::string path = self.dli_fname;
        path = path.substr(0, path.find_last_of('/') + 1) + "libplatform_ui_web.so";
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "platform/ui: no web engine: %s\n", ::dlerror());
            return m;
        }
        m.make = reinterpret_cast<detail::MakeWebEngineFn>(::dlsym(handle, detail::kMakeWebEngineExport));
        m.end = reinterpret_cast<detail::EndWebEngineFn>(::dlsym(handle, detail::kEndWebEngineExport));
        return m;
    }();
    return module;
}

// Runs the UI thread's events until `done` holds or the time is up.
template <class Done>
void WaitFor(Done done, int ms) {
    if (done()) return;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(ms);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(5);
    loop.exec();
}

// Keeps the engine's widget filling the view's window.
class FillFilter : public QObject {
public:
    FillFilter(QWidget* host, QWidget* child) : QObject(host), child_(child) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize && child_)
            child_->setGeometry(0, 0, static_cast<QWidget*>(watched)->width(), static_cast<QWidget*>(watched)->height());
        return false;
    }

private:
    QPointer<QWidget> child_;
};

}  // namespace

namespace {
// The views with an engine. Their engines go at exit before the static objects
// made earlier (a window kept in one would otherwise take its page down after
// the engine's own state is gone).
std::set<WebView::State*>& LiveViews() {
    static auto* live = new std::set<WebView::State*>;
    return *live;
}
}  // namespace

struct WebView::State {
    std::unique_ptr<detail::WebEngine> engine;
    std::string location;
    int navigations = 0;
    int loaded = 0;
    int timeoutMs = 30000;
    std::function<void(bool)> onLoaded;
    std::vector<std::pair<std::string, ChannelHandler>> channels;  // opened before the window
    // Expires with the view: a wait that ran the events looks at it before
    // anything of the view.
    std::shared_ptr<char> life = std::make_shared<char>();

    ~State() { SetEngine(nullptr); }
    void SetEngine(detail::WebEngine* made) {
        static const bool hooked = [] {
            std::atexit([] {
                for (State* s : LiveViews()) s->engine.reset();
                LiveViews().clear();
                if (Engine().end && IsUiThread()) Engine().end();
            });
            return true;
        }();
        (void)hooked;
        engine.reset(made);
        if (engine)
            LiveViews().insert(this);
        else
            LiveViews().erase(this);
    }
};

WebView::WebView() : Window(), state_(std::make_unique<State>()) {}

WebView::~WebView() {
    Stop();
    DestroyWindow();
}

int WebView::OnCreate() {
    detail::MakeWebEngineFn make = Engine().make;
    if (!make) return 0;  // an empty view: every navigation fails
    QWidget* host = impl()->widget;
    detail::WebEngineEvents events;
    events.navigated = [this](const QUrl& url) {
        state_->location = detail::ToGbk(url.toString());
        ++state_->navigations;
    };
    events.loaded = [this](bool ok) {
        ++state_->loaded;
        if (state_->onLoaded) state_->onLoaded(ok);
    };
    // The print's dialog and waits run the events, in which the page may be
    // closed or destroyed: never inside an event of the page's own objects.
    events.printRequested = [this] {
        detail::PostToUi([this, life = std::weak_ptr<char>(state_->life)] {
            if (!life.expired()) Print();
        });
    };
    state_->SetEngine(make(host, std::move(events)));
    QWidget* w = state_->engine->Widget();
    w->setGeometry(0, 0, host->width(), host->height());
    w->show();
    host->installEventFilter(new FillFilter(host, w));
    for (auto& [name, handler] : state_->channels) OpenChannel(name, std::move(handler));
    state_->channels.clear();
    return 0;
}

void WebView::OnDestroy() {
    // The engine's page goes with the window, before the application does.
    state_->SetEngine(nullptr);
    Default();
}

bool WebView::Navigate(const std::string& address) {
    detail::EnsureApp();
    const QString text = detail::FromGbk(address);
    QUrl url = QUrl(text);
    if (url.scheme().isEmpty() || (url.scheme().size() == 1 && text.size() > 2 && text[1] == ':'))
        url = QUrl::fromLocalFile(text);
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https" && scheme != "file") return false;
    Stop();
    state_->location = address;
    ++state_->navigations;
    if (!state_->engine) {
        ++state_->loaded;
        if (state_->onLoaded) state_->onLoaded(false);
        return true;
    }
    // Never waits here: a caller's handler runs inside the window's own loop.
    state_->engine->Load(url, state_->timeoutMs);
    return true;
}

bool WebView::Print() {
    // The dialog and the waits run the events: the view may be closed or
    // destroyed meanwhile, and is not touched after that.
    const std::weak_ptr<char> life = state_->life;
    const auto gone = [this, &life] { return life.expired() || !state_->engine; };
    if (gone() || !RunPrintDialog(GetSafeHwnd()) || gone()) return false;
    if (!PagePrinter::HasDefaultPrinter()) return false;
    WaitFor([&] { return gone() || !state_->engine->IsLoading(); }, 10000);  // the page as shown
    const std::string title = gone() ? std::string() : DocumentTitle();
    if (gone()) return false;
    // The engine may answer after the wait has given up: it keeps what it writes to.
    std::shared_ptr<QPrinter> printer = detail::MakeDefaultPrinter(title);
    auto result = std::make_shared<int>(-1);  // -1 running, 0 failed, 1 printed
    state_->engine->Print(printer.get(), [result, printer](bool ok) { *result = ok ? 1 : 0; });
    WaitFor([&] { return *result >= 0 || gone(); }, 30000);
    return *result == 1;
}

void WebView::Stop() {
    if (state_->engine) state_->engine->Stop();
}

std::string WebView::LocationUrl() const { return state_->location; }

namespace {
// The script's result on the page as it is once a load under way has ended.
// The view may go while the events run: the engine is looked at anew, once
// the view is known to be there.
QVariant RunAndWait(const std::weak_ptr<char>& life, const std::unique_ptr<detail::WebEngine>& engine,
                    const QString& script) {
    const auto gone = [&] { return life.expired() || !engine; };
    WaitFor([&] { return gone() || !engine->IsLoading(); }, 10000);
    if (gone()) return {};
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QVariant>();
    engine->RunScript(script, [done, result](const QVariant& v) {
        *done = true;
        *result = v;
    });
    WaitFor([&] { return *done || gone(); }, 5000);
    return *result;
}
}  // namespace

std::string WebView::DocumentTitle() const {
    return detail::ToGbk(RunAndWait(state_->life, state_->engine, QStringLiteral("document.title")).toString());
}

std::string WebView::DocumentText() const {
    return detail::ToGbk(RunAndWait(state_->life, state_->engine,
                                    QStringLiteral("document.documentElement ? document.documentElement.innerText : ''"))
                             .toString());
}

bool WebView::IsLoading() const { return state_->engine && state_->engine->IsLoading(); }
int WebView::NavigationCount() const { return state_->navigations; }
int WebView::LoadedCount() const { return state_->loaded; }
bool WebView::LastLoadFailed() const { return !state_->engine || state_->engine->LastFailed(); }

void WebView::SetLoadedHandler(std::function<void(bool ok)> handler) { state_->onLoaded = std::move(handler); }
void WebView::SetTimeoutMs(int ms) { state_->timeoutMs = ms; }

namespace {
std::string OriginOf(const QUrl& url) {
    if (url.isLocalFile()) return "file://";
    std::string origin = (url.scheme() + "://" + url.host()).toStdString();
    if (url.port() != -1) origin += ":" + std::to_string(url.port());
    return origin;
}
}  // namespace

void WebView::OpenChannel(const std::string& name, ChannelHandler onText) {
    if (!state_->engine) {
        state_->channels.emplace_back(name, std::move(onText));
        return;
    }
    detail::WebEngine* engine = state_->engine.get();
    engine->OpenChannel(QString::fromStdString(name), [engine, onText = std::move(onText)](const QString& text) {
        if (onText) onText(text.toStdString(), OriginOf(engine->Url()));
    });
}

void WebView::Send(const std::string& name, const std::string& text) {
    if (state_->engine) state_->engine->Send(QString::fromStdString(name), QString::fromStdString(text));
}

void WebView::SendBytes(const std::string& name, const std::string& bytes) {
    if (state_->engine)
        state_->engine->SendBytes(QString::fromStdString(name), QByteArray(bytes.data(), qsizetype(bytes.size())));
}

void WebView::CloseChannel(const std::string& name) {
    if (state_->engine) state_->engine->CloseChannel(QString::fromStdString(name));
}

}  // namespace platform::ui

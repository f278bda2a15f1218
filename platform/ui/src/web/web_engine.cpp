// The web view's engine on Qt WebEngine (Chromium), in a module of its own.

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "../web_engine.h"
#include "channel_object.h"

namespace platform::ui::detail {
namespace {

bool Allowed(const QString& scheme) { return scheme == "http" || scheme == "https" || scheme == "file"; }

// Chromium's switches (no sandbox as root, software rendering without a GPU)
// are in the environment already: the layer puts them there while the program
// is one thread (app.cpp).
void PrepareEngine() {
    // Its report of the graphics set-up at every start is not wanted in the logs.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

// The folder of the program's own browser profile (cookies, storage, cache):
// SUITE_WEB_PROFILE, else "webdata/<program>" in the program directory (the
// programs of one directory run side by side; one profile is for one
// process); set but empty, the profile lives in memory only.
QString ProfileFolder(bool* inMemory) {
    *inMemory = false;
    if (qEnvironmentVariableIsSet("SUITE_WEB_PROFILE")) {
        const QString dir = qEnvironmentVariable("SUITE_WEB_PROFILE");
        *inMemory = dir.isEmpty();
        return dir;
    }
    const QFileInfo exe(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    return exe.absolutePath() + "/webdata/" + exe.fileName();
}

QWebEngineProfile* g_profile = nullptr;

QWebEngineProfile* Profile() {
    // One per process, kept to its end: pages must go before their profile.
    static QWebEngineProfile* profile = g_profile = [] {
        PrepareEngine();
        bool inMemory = false;
        const QString dir = ProfileFolder(&inMemory);
        QWebEngineProfile* p = inMemory ? new QWebEngineProfile : new QWebEngineProfile(QStringLiteral("suite"));
        if (!inMemory) {
            QDir().mkpath(dir);
            ::chmod(QFile::encodeName(dir).constData(), 0700);  // cookies are the user's
            p->setPersistentStoragePath(dir);
            p->setCachePath(dir + "/cache");
            p->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        }
        // Nothing the pages offer is saved: downloads are refused.
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p,
                         [](QWebEngineDownloadRequest* item) { item->cancel(); });
        return p;
    }();
    return profile;
}

QString ErrorPage(const QString& address) {
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>无法显示该网页</title></head>"
                          "<body><h3>无法显示该网页</h3><p>%1</p></body></html>")
        .arg(address.toHtmlEscaped());
}

class Page : public QWebEnginePage {
public:
    Page(QObject* parent, std::function<void(const QUrl&)> navigated)
        : QWebEnginePage(Profile(), parent), navigated_(std::move(navigated)) {}
    bool ownLoad = false;  // a navigation of Load, or of the error page, is on its way

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        const QString scheme = url.scheme().toLower();
        // Checked by the view already, or our own error page.
        if (ownLoad && isMainFrame && (type == NavigationTypeTyped || scheme == "data")) return true;
        if (!isMainFrame) return Allowed(scheme) || scheme == "about" || scheme == "data";
        if (!Allowed(scheme)) return false;
        if (type == NavigationTypeRedirect) {
            // No downgrade from https on a redirect.
            return !(this->url().scheme() == "https" && scheme != "https");
        }
        if (navigated_) navigated_(url);
        return true;
    }
    // Pop-up windows are not opened.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    std::function<void(const QUrl&)> navigated_;
};

class Engine : public WebEngine {
public:
    Engine(QWidget* parent, WebEngineEvents events) : events_(std::move(events)) {
        view_ = new QWebEngineView(parent);
        page_ = new Page(view_, [this](const QUrl& url) {
            state_ = State::Loading;
            failed_ = false;
            current_ = url;
            if (events_.navigated) events_.navigated(url);
        });
        page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // Nothing here shows a page's icon: it is not fetched.
        page_->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        view_->setPage(page_);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, view_, [this] {
            if (state_ == State::Loading) Fail();
        });
        QObject::connect(page_, &QWebEnginePage::loadingChanged, view_,
                         [this](const QWebEngineLoadingInfo& info) { OnLoading(info); });
        QObject::connect(page_, &QWebEnginePage::printRequested, view_, [this] {
            if (events_.printRequested) events_.printRequested();
        });
    }
    ~Engine() override {
        delete view_.data();  // the page with it, before the profile
    }

    QWidget* Widget() override { return view_; }

    void Load(const QUrl& url, int timeoutMs) override {
        state_ = State::Loading;
        failed_ = false;
        current_ = url;
        page_->ownLoad = true;
        timer_.start(timeoutMs);
        page_->load(url);
    }

    void Stop() override {
        timer_.stop();
        state_ = State::Idle;
        page_->ownLoad = false;
        page_->triggerAction(QWebEnginePage::Stop);
    }

    bool IsLoading() const override { return state_ != State::Idle; }
    bool LastFailed() const override { return failed_; }

    void RunScript(const QString& script, std::function<void(const QVariant&)> done) override {
        page_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                             [done = std::move(done)](const QVariant& v) { done(v); });
    }

    void Print(QPrinter* printer, std::function<void(bool)> done) override {
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
            // A file printer takes the engine's own PDF, text and all (the
            // view's print lays the page out as pictures).
            auto conn = std::make_shared<QMetaObject::Connection>();
            *conn = QObject::connect(page_, &QWebEnginePage::pdfPrintingFinished, view_,
                                     [conn, done](const QString&, bool ok) {
                                         QObject::disconnect(*conn);
                                         done(ok);
                                     });
            page_->printToPdf(printer->outputFileName(), printer->pageLayout());
            return;
        }
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = QObject::connect(view_, &QWebEngineView::printFinished, view_, [conn, done](bool ok) {
            QObject::disconnect(*conn);
            done(ok);
        });
        view_->print(printer);
    }

    QUrl Url() const override { return page_->url(); }

    void OpenChannel(const QString& name, std::function<void(const QString&)> onText) override {
        if (!channel_) {
            channel_ = new QWebChannel(page_);
            page_->setWebChannel(channel_);
            // The channel's client script, ahead of every page's own scripts.
            QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
            if (file.open(QIODevice::ReadOnly)) {
                QWebEngineScript script;
                script.setName(QStringLiteral("qwebchannel"));
                script.setSourceCode(QString::fromUtf8(file.readAll()));
                script.setInjectionPoint(QWebEngineScript::DocumentCreation);
                script.setWorldId(QWebEngineScript::MainWorld);
                script.setRunsOnSubFrames(false);
                page_->scripts().insert(script);
            }
        }
        CloseChannel(name);
        auto* object = new ChannelObject(std::move(onText), channel_);
        channels_[name] = object;
        channel_->registerObject(name, object);
    }

    void Send(const QString& name, const QString& text) override {
        if (ChannelObject* o = channels_.value(name)) emit o->received(text);
    }
    void SendBytes(const QString& name, const QByteArray& bytes) override {
        if (ChannelObject* o = channels_.value(name)) emit o->receivedBytes(QString::fromLatin1(bytes.toBase64()));
    }
    void CloseChannel(const QString& name) override {
        ChannelObject* o = channels_.take(name);
        if (!o) return;
        emit o->closed();
        channel_->deregisterObject(o);
        o->deleteLater();
    }

private:
    enum class State { Idle, Loading, ErrorPage };

    void OnLoading(const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            return;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            return;  // stopped, or replaced by the next navigation
        case QWebEngineLoadingInfo::LoadFailedStatus:
            if (state_ != State::Loading) return;
            if (info.errorCode() == -3) return;  // aborted: replaced by the next navigation
            return Fail();
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            break;
        }
        if (state_ == State::Idle) return;
        const bool ok = state_ == State::Loading;
        timer_.stop();
        state_ = State::Idle;
        page_->ownLoad = false;
        failed_ = !ok;
        if (events_.loaded) events_.loaded(ok);
    }

    void Fail() {
        timer_.stop();
        state_ = State::ErrorPage;
        page_->ownLoad = true;
        page_->triggerAction(QWebEnginePage::Stop);
        page_->setHtml(ErrorPage(current_.toString()), QUrl(QStringLiteral("about:blank")));
    }

    WebEngineEvents events_;
    QPointer<QWebEngineView> view_;
    Page* page_ = nullptr;
    QWebChannel* channel_ = nullptr;
    QHash<QString, ChannelObject*> channels_;
    QTimer timer_;
    State state_ = State::Idle;
    bool failed_ = false;
    QUrl current_;
};

// Whether a descriptor of this process is open on the file at `path` (canonical).
bool OpenHere(const QByteArray& path) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return false;
    bool open = false;
    char target[4096];
    while (const dirent* e = ::readdir(fds)) {
        const std::string fd = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = ::readlink(fd.c_str(), target, sizeof target);
        open = open || (n > 0 && path == QByteArray(target, int(n)));
    }
    ::closedir(fds);
    return open;
}

// The engine keeps new cookies in memory and writes them when it closes their
// database, on its own threads, soon after the profile went (2-90 ms). Its
// shutdown, begun before that close, ended without it: the cookies were lost.
// The close is waited for (its descriptor gone), bounded for an engine that hangs.
void DeleteProfileAndWaitForItsCookies() {
    const QByteArray cookies =
        g_profile->isOffTheRecord()
            ? QByteArray()
            : QFile::encodeName(QFileInfo(g_profile->persistentStoragePath() + "/Cookies").canonicalFilePath());
    delete g_profile;
    g_profile = nullptr;
    if (cookies.isEmpty()) return;  // never opened
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (OpenHere(cookies) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace
}  // namespace platform::ui::detail

// Qt's own, run first by the application's destructor: the engine's shutdown is one.
void qt_call_post_routines();

extern "C" __attribute__((visibility("default"))) void platform_ui_end_web_engine() {
    if (!platform::ui::detail::g_profile) return;  // no page was ever made
    platform::ui::detail::DeleteProfileAndWaitForItsCookies();
    qt_call_post_routines();
}

extern "C" __attribute__((visibility("default"))) platform::ui::detail::WebEngine* platform_ui_make_web_engine(
    QWidget* parent, platform::ui::detail::WebEngineEvents events) {
    return new platform::ui::detail::Engine(parent, std::move(events));
}

#pragma once

// The browser engine behind WebView. It lives in its own module
// (libplatform_ui_web.so, loaded when the first view is made), so programs
// that never show a page neither load nor start it.

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QObject;
class QPrinter;
class QWidget;

namespace platform::ui::detail {

struct WebEngineEvents {
    // A navigation the page started itself (a link, a form, a script), with its address.
    std::function<void(const QUrl&)> navigated;
    // A navigation has ended: the page is shown (true) or the error page is (false).
    std::function<void(bool ok)> loaded;
    // The page's own print command (window.print()).
    std::function<void()> printRequested;
};

class WebEngine {
public:
    virtual ~WebEngine() = default;
    virtual QWidget* Widget() = 0;
    virtual void Load(const QUrl& url, int timeoutMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsLoading() const = 0;
    virtual bool LastFailed() const = 0;
    // Runs a script in an isolated world of the page; the callback gets its result.
    virtual void RunScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    // Lays the shown page out on the printer; done(false) when it could not.
    virtual void Print(QPrinter* printer, std::function<void(bool)> done) = 0;
    // The address of the page shown now.
    virtual QUrl Url() const = 0;
    // A channel object `name` that the page's scripts reach through Qt
    // WebChannel (qt.webChannelTransport), on every page shown after: its
    // send(text) calls onText; Send gives the page a text (its `received`
    // signal) or bytes (base64 in `receivedBytes`).
    virtual void OpenChannel(const QString& name, std::function<void(const QString&)> onText) = 0;
    virtual void Send(const QString& name, const QString& text) = 0;
    virtual void SendBytes(const QString& name, const QByteArray& bytes) = 0;
    virtual void CloseChannel(const QString& name) = 0;
};

using MakeWebEngineFn = WebEngine* (*)(QWidget* parent, WebEngineEvents events);
inline constexpr const char* kMakeWebEngineExport = "platform_ui_make_web_engine";
// At the process's end, every view gone, on the UI thread: the profile and the
// engine shut down as at the application's end (which never comes), so that
// what pages stored (cookies) reaches the profile's folder.
using EndWebEngineFn = void (*)();
inline constexpr const char* kEndWebEngineExport = "platform_ui_end_web_engine";

}  // namespace platform::ui::detail

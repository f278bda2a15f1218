#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/window.h"

namespace platform::ui {

// A child window that shows a web page, in place of the system's browser
// control, on a real browser engine: pages run their scripts and load their
// pictures; a link clicked in the page is followed inside the view, other
// schemes than http, https and file are refused, pop-up windows and
// downloads too. Texts are GBK at this interface; pages are decoded by their
// declared charset. The engine is loaded with the first view made.
class PLATFORM_API WebView : public Window {
public:
    WebView();
    ~WebView() override;

    // Navigate2: starts loading an http, https or file address, or a local
    // path; the page arrives later (see LoadedCount, SetLoadedHandler). False,
    // nothing started, for another scheme.
    // A failed load shows a short error page.
    bool Navigate(const std::string& address);
    void Stop();
    // The browser's print command with its default options: the print dialog
    // (RunPrintDialog), then the page as shown on the default printer. False
    // when the user cancels or there is no printer. A page's own print
    // command (window.print()) runs the same.
    bool Print();

    // The address of the last navigation, and what the view holds now.
    std::string LocationUrl() const;
    // Read from the page as it is now (its scripts may have changed it), once
    // a load under way has ended; they run the UI thread's events meanwhile.
    std::string DocumentTitle() const;
    std::string DocumentText() const;  // the page as plain text
    bool IsLoading() const;
    // Navigations started and finished (with or without success) so far.
    int NavigationCount() const;
    int LoadedCount() const;
    bool LastLoadFailed() const;

    // Called on the UI thread when a page has been shown (false: the error page).
    void SetLoadedHandler(std::function<void(bool ok)> handler);
    // Time-out of a web page's transfer; 30 s unless set.
    void SetTimeoutMs(int ms);

    // A message channel between the program and the scripts of the pages
    // shown after: the object `name` of the page's Qt WebChannel
    // (qt.webChannelTransport; qwebchannel.js runs before the page's own
    // scripts). Its send(text) calls `onText` on the UI thread with the text
    // (UTF-8) and the origin of the page that sent it ("http://host:port",
    // "file://"); Send hands the page a text (its `received` signal), SendBytes
    // bytes (base64 in `receivedBytes`); CloseChannel signals `closed`. UI thread.
    using ChannelHandler = std::function<void(const std::string& text, const std::string& origin)>;
    void OpenChannel(const std::string& name, ChannelHandler onText);
    void Send(const std::string& name, const std::string& text);
    void SendBytes(const std::string& name, const std::string& bytes);
    void CloseChannel(const std::string& name);

    struct State;

protected:
    int OnCreate() override;
    void OnDestroy() override;

private:
    std::unique_ptr<State> state_;
};

}  // namespace platform::ui

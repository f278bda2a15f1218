#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/window.h"

namespace platform::ui {

// A child window that shows a web page, in place of the system's browser
// control. It renders HTML and CSS as rich text (no scripts run), fetches
// http and https pages itself and reads local files; a link clicked in the
// page is followed inside the view. Texts are GBK at this interface; pages are
// decoded by their declared charset (UTF-8 or GBK, GBK when none is given).
class PLATFORM_API WebView : public Window {
public:
    WebView();
    ~WebView() override;

    // Navigate2: starts loading an http, https or file address, or a local
    // path. Local files are shown before the call returns; web pages arrive
    // later (see LoadedCount). False, nothing started, for another scheme.
    bool Navigate(const std::string& address);
    void Stop();
    // The browser's print command with its default options: the print dialog
    // (RunPrintDialog), then the page as shown on the default printer. False
    // when the user cancels or there is no printer.
    bool Print();

    // The address of the last navigation, and what the view holds now.
    std::string LocationUrl() const;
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

    struct State;

protected:
    int OnCreate() override;
    void OnDestroy() override;

private:
    std::unique_ptr<State> state_;
};

}  // namespace platform::ui

#pragma once
// Pages in one of the program's own web views reach the cashier control
// through the view's channel "brisko", with the same brisko.js and messages
// as pages in the user's browser reach briskohost; the control's navigation
// sends the view on.
#include <memory>
#include <string>
#include <vector>

#include "host/bridge.h"

namespace platform::ui {
class WebView;
}

namespace briskohost {

inline constexpr const char* kViewChannel = "brisko";

class ViewHost {
public:
    // Pages of origins not in the list ("http://host:port", "file://") reach
    // nothing. UI thread; the view outlives the host.
    ViewHost(platform::ui::WebView& view, std::vector<std::string> allowedOrigins, Log log);
    // The page's control closed and destroyed, its thread joined; one still in
    // a call (its about box open) closes when the call ends, and its thread is
    // then joined on the UI thread.
    ~ViewHost();
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace briskohost

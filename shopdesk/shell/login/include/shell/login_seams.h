#pragma once

#include <functional>
#include <string>

#include "bind/bind_entry.h"

// What the login page asks of start-up and of dialogs that come with later
// work. Start-up fills the ones it owns before the start window is made; an
// empty seam gives the answer in its comment.
struct LoginSeams {
    std::function<bool()> isBound;  // CBriskoApp::IsBound; empty: false
    std::function<BindOutcome(const std::string& user, const std::string& password, bool rebind)>
        runBinding;                                 // empty: the binding dialog over the page
    std::function<std::string()> autoStartCommand;  // the start-with-Windows command; empty: ""
    std::function<void(bool)> setAutoStart;         // switches that entry; empty: nothing
};

// The process's seams (one set, filled on the UI thread before the page is made).
LoginSeams& GetLoginSeams();

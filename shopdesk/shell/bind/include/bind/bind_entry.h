#pragma once

#include <string>

#include "bind/terminal_binding.h"
#include "platform/ui/window.h"

// What the login page and the main window call to bind this workstation.
struct BindOpenOptions {
    std::string presetUser;      // the login page's typed user name (first binding)
    std::string presetPassword;  // and password
    bool rebind = false;         // re-bind mode: asks, then wipes the local data first
    bind::BindServices services;
};

struct BindOutcome {
    bool bound = false;  // m_bBound: the binding completed
    std::string auth;    // GetAuth: empty when no permission query succeeded
    int sendFlag = 0;    // m_nSendFlag
    int ipLimit = 1;     // the login-IP check (g_nIpLimit of the sign-in)
};

// Runs the binding dialog modally over `parent` and reports how it ended.
BindOutcome RunBindingDialog(platform::ui::Window* parent, const BindOpenOptions& options);

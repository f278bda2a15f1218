#include <thread>

#include "bind/bind_entry.h"
#include "platform/module.h"
#include "platform/ui/quit.h"
#include "shell/login_seams.h"
#include "shell/shell_globals.h"

namespace bind {

namespace {

// The payment core's terminal-management check, on a thread of its own whose
// result nobody reads (the core keeps its own state).
void StartFirmwareCheck() {
    if (!g_hTxnCore) return;
    using CheckFn = int (*)();
    const auto check = g_hTxnCore->FindAs<CheckFn>("checkPosFormTms");
    if (check) std::thread([check] { check(); }).detach();
}

}  // namespace

void InstallLoginBindingSeam() {
    GetLoginSeams().runBinding = [](const std::string& user, const std::string& password, bool rebind) {
        BindOpenOptions options;
        options.presetUser = user;
        options.presetPassword = password;
        options.rebind = rebind;
        options.services.startFirmwareCheck = StartFirmwareCheck;
        options.services.requestQuit = [] { platform::ui::PostQuitMessage(0); };
        const BindOutcome out = RunBindingDialog(nullptr, options);
        g_nIpLimit = out.ipLimit;
        ::BindOutcome seen;
        seen.bound = out.bound;
        seen.auth = out.auth;
        seen.sendFlag = out.sendFlag;
        return seen;
    };
}

}  // namespace bind

#include "shell/bind_follow_ups.h"

#include "base/host_context.h"
#include "platform/ui/quit.h"
#include "shell/login_exchange.h"
#include "shell/login_files.h"
#include "shell/t0_info.h"

bind::BindServices SignInFollowUps() {
    bind::BindServices s;
    s.loadT0Info = [] {
        if (g_pubdata) LoadT0Info(*g_pubdata, g_pubdata->m_strAppDir);
    };
    s.queryCardPhone = [] {
        if (g_pubdata) LoadCardPhone(*g_pubdata);
    };
    s.saveLoginSettings = [](const std::string& user, const std::string& password) {
        if (!g_pubdata) return;
        const std::string& dir = g_pubdata->m_strAppDir;
        SaveLoginSettings(dir, true, user, password, ReadLoginSettings(dir).savedPasswordKey);
    };
    s.startFirmwareCheck = StartTmsCheck;
    s.requestQuit = [] { platform::ui::PostQuitMessage(0); };
    return s;
}

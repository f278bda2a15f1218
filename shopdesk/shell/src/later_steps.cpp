#include "shell/later_steps.h"

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/function_lists.h"
#include "base/host_context.h"
#include "mainwnd/companion_channels.h"
#include "mainwnd/main_frame.h"
#include "shell/brisko_app.h"
#include "shell/login_seams.h"
#include "shell/release_info_dlg.h"
#include "shell/upd_online_dlg.h"
#include "shell/shell_globals.h"
#include "platform/ui/dialog.h"

int RunUpdateNotice() {
    return RunReleaseInfo(g_pubdata->m_strAppDir, g_pubdata->m_strSoftVer, g_pubdata->m_nShowUpdHints);
}

void RunMainWindow(const MainWindowStart& start) {
    // The host's pay-way list lives for the whole run; plug-ins keep its address.
    static PayWayList payWays;
    payWays = GetPayChannels();
    MainFrameEnv env;
    env.ctx = g_pubdata;
    env.txncore = g_hTxnCore;
    env.terminalEvent = g_hTerminalEvent;
    env.closeTerminalEvent = [] {
        delete g_hTerminalEvent;
        g_hTerminalEvent = nullptr;
    };
    env.topMenu = &g_vecTopMenu;
    env.subMenu = &g_vecSubMenu;
    env.payWays = &payWays;
    env.payWaysFromServer = PayChannelsReceived();
    env.checkPos = g_nPosLevel;
    env.limitIp = g_nIpLimit;
    env.autoStart = g_nAutoStart;
    env.sendFlag = start.sendFlag;

    FrameSteps steps = DefaultFrameSteps();
    steps.autoStartCommand = [] {
        auto& seam = GetLoginSeams().autoStartCommand;
        return seam ? seam() : std::string();
    };
    steps.setAutoStart = [](bool on) {
        if (auto& seam = GetLoginSeams().setAutoStart) seam(on);
        // The flag follows what was written.
        auto& command = GetLoginSeams().autoStartCommand;
        const std::string now = command ? command() : std::string();
        g_bAutoRun = now.find_first_not_of(" \t\r\n") == std::string::npos ? 0 : 1;
    };
    AddCompanionSteps(steps, std::make_shared<CompanionChannels>());
    steps.runOnlineUpdate = [](CMainFrame& f) { RunOnlineUpdateDialog(nullptr, *f.env().ctx); };

    CMainFrame frame(env, std::move(steps));
    frame.m_bAutoRun = g_bAutoRun;
    frame.SetAuth(start.auth);
    frame.SetPublicData();
    frame.DoModal();
}

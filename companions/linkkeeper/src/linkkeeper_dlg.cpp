#include "linkkeeper/linkkeeper_dlg.h"

#include "linkkeeper/link_log.h"
#include "linkkeeper/link_sender.h"
#include "platform/ui/app.h"
#include "platform/ui/types.h"
#include "platform/ui/window.h"

CLinkkeeperDlg::CLinkkeeperDlg() = default;

int CLinkkeeperDlg::ForwardCommand(const std::string& cmd) {
    m_strCmd = cmd;
    linkkeeper::WriteLinkLog("Cmd Param:", m_strCmd.c_str());
    (void)linkkeeper::SendToClient(m_strCmd);
    // The opener of the link learns nothing either way.
    return 0;
}

bool CLinkkeeperDlg::ShowEmptyWindow() {
    using namespace platform::ui;
    SetTemplate("linkkeeper", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{320, 120});
    if (!CreateModeless()) return false;
    ShowWindow(SW_SHOW);
    return true;
}

int CLinkkeeperDlg::RunEmptyWindow() {
    if (!ShowEmptyWindow()) return 0;
    return platform::ui::RunMessageLoop();
}

void CLinkkeeperDlg::OnClose() {
    DestroyWindow();
    platform::ui::QuitMessageLoop(0);
}

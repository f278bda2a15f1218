#include "base/daily_log.h"
#include "base/module_dir.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window.h"
#include "shell/brisko_app.h"
#include "shell/startup_settings.h"

namespace ui = platform::ui;

// Another instance runs: bring its window (or the pop-up it shows) to the
// front and end. The first instance is not otherwise told.
bool CBriskoApp::RunSecondInstance() {
    const std::string title = startup::RunningProgramTitle(GetModuleDir());
    if (ui::Hwnd wnd = ui::FindWindow(title)) {
        ui::Hwnd popup = ui::GetLastActivePopup(wnd);
        if (!popup) popup = wnd;
        if (ui::IsIconic(popup) || !ui::IsWindowVisible(popup)) ui::ShowWindow(popup, ui::SW_SHOWNORMAL);
        ui::SetForegroundWindow(popup);
    }
    WriteLog("启动客户端", "检查到客户端程序已经运行！！！");
    return false;
}

#include "shell/later_steps.h"

#include "base/daily_log.h"
#include "platform/ui/dialog.h"

// Stand-in: no notice to show until the update-notice dialog exists.
int RunUpdateNotice() {
    return platform::ui::IDOK;
}

// Stand-in: the main window is not built yet; the run ends after the sign-in.
void RunMainWindow(const MainWindowStart& /*start*/) {
    WriteLog("启动客户端", "主窗口尚未提供");
}

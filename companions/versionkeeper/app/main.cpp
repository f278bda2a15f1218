#include <filesystem>
#include <memory>

#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "single_instance.h"
#include "update_dlg.h"

int main(int argc, char** argv) {
    platform::ui::InitUi();
    const std::string appName = std::filesystem::path(argv[0]).filename().string();
    const auto instance = AcquireSingleInstance(appName);
    if (!instance) {
        platform::ui::MessageBox(0, "程序已经运行", appName, platform::ui::MB_OK);
        return 0;
    }
    // Any argument (the main program passes "ShowWin") shows the dialog.
    const bool visible = argc > 1;
    CUpdateDlg dialog(visible);
    if (visible) {
        dialog.DoModal();
        return 0;
    }
    if (!dialog.CreateHidden()) return 0;
    return platform::ui::RunMessageLoop();
}

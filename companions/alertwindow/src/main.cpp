// alertwindow: the main program's notice companion. One argument, the host's
// window handle in decimal; a second instance ends at once and silently.

#include <cstdlib>
#include <filesystem>

#include "alertwindow/alertwindow_dlg.h"
#include "base/module_dir.h"
#include "platform/named_mutex.h"
#include "platform/ui/app.h"

int main(int argc, char** argv) {
    const std::string dir = GetModuleDir();
    std::error_code ec;
    // The settings, log, image and config folders are read relative to it.
    std::filesystem::current_path(dir, ec);
    platform::NamedMutex single("alertwindow");
    if (!single.valid() || single.alreadyExisted()) return 0;
    (void)single.Wait(std::chrono::milliseconds(0));
    platform::ui::Hwnd host = 0;
    if (argc > 1) host = platform::ui::Hwnd(std::strtoull(argv[1], nullptr, 10));
    platform::ui::InitUi();
    CalertwindowDlg dlg(host, dir);
    if (!dlg.CreateModeless()) return 0;
    platform::ui::RunMessageLoop();
    dlg.DestroyWindow();
    return 0;
}

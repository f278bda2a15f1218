// Renders the update dialog's system menu with its entry into a PNG file:
//   build/bin/versionkeeper_screens [folder]      (default: build/screens)
#include <filesystem>

#include "base/module_dir.h"
#include "platform/ui/app.h"
#include "platform/ui/tray.h"
#include "platform/ui/window_frame.h"
#include "testkit/temp_dir.h"
#include "testkit/screen_shots.h"
#include "update_dlg.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

int main(int argc, char** argv) {
    const fs::path out = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR));
    fs::create_directories(out);
    testkit::TempDir program{"vkscreens"};
    SetModuleDirOverride(program.str());
    ui::InitUi();
    testkit::ShipPictures(program.path(), {"versionkeeper"});
    // No update order: the run ends at once and the dialog stays.
    CUpdateDlg dlg(true);
    dlg.SetOnlineCheck([] { return false; });
    if (!dlg.CreateModeless()) return 1;
    ui::PumpMessagesUntil([&] { return !dlg.RunActive(); }, std::chrono::seconds(30));
    const bool written =
        ui::testing::RenderPopupMenu(ui::SystemMenu(dlg.GetSafeHwnd()), (out / "versionkeeper_system_menu.png").string());
    dlg.DestroyWindow();
    SetModuleDirOverride("");
    return written && testkit::NoPictureMissing("versionkeeper_screens") ? 0 : 1;
}

// Renders a notice pop-up and both status pop-ups into PNG files:
//   build/bin/alertwindow_screens [folder]      (default: build/screens)
#include <filesystem>
#include <string>

#include "alertwindow/alertwindow_dlg.h"
#include "base/module_dir.h"
#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"
#include "testkit/screen_shots.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path out = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR));
    const fs::path program = out / "assets" / "alertwindow";
    fs::create_directories(program / "image");
    fs::create_directories(program / "log");
    fs::current_path(program);
    SetModuleDirOverride(program.string());
    ui::InitUi();
    ui::SetResourceBase(program);
    // Stand-in skin pictures: the pop-up's back, the close box, the status backs.
    const struct {
        int id, w, h;
        std::uint32_t top, bottom;
    } skins[] = {{129, 300, 200, 0xFFFFFFFF, 0xFFDDEBFF}, {130, 28, 24, 0xFF7AA7E8, 0xFF4C7FD0},
                 {131, 28, 24, 0xFFB8D0F5, 0xFF8FB2EA}, {152, 250, 110, 0xFFFFFFFF, 0xFFFFE0D8},
                 {153, 250, 110, 0xFFFFFFFF, 0xFFDDF0FF}};
    for (const auto& s : skins) {
        const std::string name = "skin_" + std::to_string(s.id) + ".png";
        testkit::GradientPicture(s.w, s.h, s.top, s.bottom).SavePng(program / name);
        ui::RegisterResource(ui::ResourceKind::Bitmap, s.id, name);
    }
    testkit::GradientPicture(100, 135, 0xFFFFC860, 0xFFE07020).SavePng(program / "image" / "popdefaultimage.bmp");
    testkit::ScreenShots shots(out, "alertwindow_screens");
    CalertwindowDlg dlg(0, program.string());
    dlg.CreateModeless();
    NoticeRecord n;
    n.Id = "8";
    n.Type = "2";
    n.Title = "岚帆台新版上线通知";
    n.Mark = "1";
    n.Abstractcontent = "新版收银台已上线，支持更多支付方式，详情请查看消息中心。";
    (void)dlg.store().Append(n);
    dlg.store().QueuePopup(n);
    dlg.SendMessage(WM_NOTIFIER, 100, 8);
    shots.Shot(*dlg.Popup(0), "alertwindow_notice_popup");
    dlg.SendMessage(WM_NOTIFIER, 200, 1);
    shots.Shot(dlg.StatusPopup(0), "alertwindow_network_popup");
    dlg.SendMessage(WM_NOTIFIER, 300, 0);
    shots.Shot(dlg.StatusPopup(1), "alertwindow_device_popup");
    dlg.DestroyWindow();
    return shots.written() == 3 ? 0 : 1;
}

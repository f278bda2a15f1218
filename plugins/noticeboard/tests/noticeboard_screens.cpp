// noticeboard_screens [folder]: the notice panel at its place in a 950 x 600
// main window (title, the two buttons, the shop picture), into build/screens.
#include <filesystem>

#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "plughost/plug_host.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "noticeboard_screens");
    testkit::RenderOffscreen();
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    PlugHost host{SUITE_BIN_DIR "/noticeboard.so"};
    host.context().m_strAppDir = host.programDir().string() + "/";
    const fs::path image = host.programDir() / "image";
    fs::create_directories(image);
    testkit::GradientPicture(303, 409, 0xFFFFFF, 0xEEF3FA).SavePng(image / "noticeboardrightbg.png");
    testkit::GradientPicture(4, 16, 0x2F7FD8, 0x1F5FB0).SavePng(image / "title_blue_bg.png");
    testkit::GradientPicture(274, 68, 0x5AB0F5, 0x2870C8).SavePng(image / "fastbtn.png");
    testkit::GradientPicture(274, 68, 0x7AC8FF, 0x3888E0).SavePng(image / "fastbtnmove.png");
    testkit::GradientPicture(274, 68, 0xFFC070, 0xE08020).SavePng(image / "vipbtn.png");
    testkit::GradientPicture(274, 68, 0xFFD090, 0xF09040).SavePng(image / "vipbtnmove.png");
    testkit::GradientPicture(276, 298, 0xE8F8E0, 0x60B050).SavePng(image / "pubrightad.png");
    if (!host.Load("noticeboard.dll") || !host.module().Bind("ShowNoticeBoardForm")) return 2;
    ui::Window* main = ui::FromHandle(host.hostWindow());
    main->MoveWindow(0, 0, 950, 600, true);
    ui::Window* panel = ui::FromHandle(host.module().Get<PfnShowNoticeBoardForm>("ShowNoticeBoardForm")(
        host.hostWindow(), &host.context(), 646, 160, 303, 409));
    if (!panel) return 3;
    ui::PumpMessages();
    return shots.Shot(*panel, "noticeboard_panel") ? 0 : 1;
}

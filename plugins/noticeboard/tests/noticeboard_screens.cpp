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

// The exit code tells which stage failed: 2 when the library does not load or the export does not
// bind, 3 when no panel window comes back, 1 when the shot or the picture check fails.
int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "noticeboard_screens");
    testkit::RenderOffscreen();
    ui::InitUi();
    // Message boxes are answered with IDOK at once, so an unattended run cannot stop at one.
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    PlugHost host{SUITE_BIN_DIR "/noticeboard.so"};
    host.context().m_strAppDir = host.programDir().string() + "/";
    testkit::ShipPictures(host.programDir());
    if (!host.Load("noticeboard.dll") || !host.module().Bind("ShowNoticeBoardForm")) return 2;
    ui::Window* main = ui::FromHandle(host.hostWindow());
    // The size is set before the panel opens, because the panel places its shop picture from the
    // parent's size.
    main->MoveWindow(0, 0, 950, 600, true);
    ui::Window* panel = ui::FromHandle(host.module().Get<PfnShowNoticeBoardForm>("ShowNoticeBoardForm")(
        host.hostWindow(), &host.context(), 646, 160, 303, 409));
    if (!panel) return 3;
    ui::PumpMessages();
    return shots.Shot(*panel, "noticeboard_panel") && testkit::NoPictureMissing("noticeboard_screens") ? 0 : 1;
}

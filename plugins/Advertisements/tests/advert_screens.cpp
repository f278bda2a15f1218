// advert_screens [folder]: the advertisement window in its large form (the
// log-in console's) and its small form (the home panel's strip), each
// showing the first picture of its kind from the list, into build/screens.
#include <filesystem>
#include <fstream>

#include "base/host_context.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "plughost/plug_host.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

namespace {

using PfnSetWindType = int (*)(const char*, const char*);
using PfnShowAdvertForm = std::uint64_t (*)(std::uint64_t, HostContext*, int, int, int, int);

// One library copy per form: each keeps its own window.
bool ShootForm(testkit::ScreenShots& shots, const char* form, ui::Rect at, const char* name) {
    PlugHost host{SUITE_BIN_DIR "/Advertisements.so"};
    host.context().m_strAppDir = host.programDir().string() + "/";
    testkit::ShipPictures(host.programDir());
    // The list the suite ships, with its own pictures.
    fs::copy_file(fs::path(SUITE_BIN_DIR) / "advertiseList.xml", host.programDir() / "advertiseList.xml",
                  fs::copy_options::overwrite_existing);
    if (!host.Load("Advertisements.dll") || !host.module().Bind("SetWindType") || !host.module().Bind("ShowAdvertForm"))
        return false;
    ui::Window* main = ui::FromHandle(host.hostWindow());
    main->MoveWindow(0, 0, at.right + at.left, at.bottom + at.left, true);
    host.module().Get<PfnSetWindType>("SetWindType")("WINDOW_SIZE", form);
    ui::Window* advert = ui::FromHandle(host.module().Get<PfnShowAdvertForm>("ShowAdvertForm")(
        host.hostWindow(), &host.context(), at.left, at.top, at.Width(), at.Height()));
    if (!advert) return false;
    ui::PumpMessages();
    return shots.Shot(*advert, name);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "advert_screens");
    testkit::RenderOffscreen();
    ui::InitUi();
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    const bool big = ShootForm(shots, "BIG", {13, 13, 490, 284}, "advert_large_form");
    const bool small = ShootForm(shots, "SMALL", {3, 290, 618, 408}, "advert_small_form");
    return big && small && testkit::NoPictureMissing("advert_screens") ? 0 : 1;
}

/*
 * Builds a program directory, starts the real program in it and finds and closes its window from
 * the test process. The constructor sets the environment first, and a program started later
 * inherits it, which keeps its runtime folder, registry and XDG folders private to the test.
 */
#include "program_dir.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/top_level.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

ShopdeskProgramDir::ShopdeskProgramDir()
    : xdg_("XDG_RUNTIME_DIR", runtime_.str()),
      xdgConfig_("XDG_CONFIG_HOME", (desktop_.path() / "config").string()),
      xdgData_("XDG_DATA_HOME", (desktop_.path() / "data").string()),
      linkPort_("SUITE_LINKKEEPER_PORT", "0"),  // a free port: tests run side by side
      reg_("SUITE_REGISTRY_ROOT", registry_.str()),
      lib_("LD_LIBRARY_PATH", SUITE_BIN_DIR),
      core_(dir_.path()) {
    fs::copy_file(SHOPDESK_PROGRAM, dir_.path() / "shopdesk");
    // Makes sure that the copy can be executed.
    fs::permissions(dir_.path() / "shopdesk", fs::perms::owner_all);
}

void ShopdeskProgramDir::WriteConfig(const std::string& infoChildren) const {
    dir_.write("config.xml",
               "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Info>\n" + infoChildren + "</Info>\n");
}

std::string ShopdeskProgramDir::ReadConfig() const {
    return dir_.read("config.xml");
}

std::vector<std::string> ShopdeskProgramDir::LogLines() const {
    std::vector<std::string> lines;
    // Reads the files in whatever order the directory gives them, so lines are in order of time
    // within one file. A missing log folder throws.
    for (auto& e : fs::directory_iterator(dir_.path() / "log")) {
        std::ifstream in(e.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
}

ScopedProgram ShopdeskProgramDir::Start() const {
    // The result is dropped; a failed start shows up later as no start window. The working
    // directory is the parent folder, so the program can't find its files through it.
    ScopedProgram p;
    (void)p.Start(dir_.path() / "shopdesk", {}, dir_.path().parent_path());
    return p;
}

ui::Hwnd ShopdeskProgramDir::WaitForStartWindow(std::chrono::milliseconds timeout) const {
    ui::InitUi();
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        // A window may exist before it is shown, so the handle alone does not count.
        if (ui::Hwnd h = ui::FindWindow("shopdesk"); h && ui::IsWindowVisible(h)) return h;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

void ShopdeskProgramDir::PressClose(ui::Hwnd startWindow) {
    // Posted, not sent, so the test does not wait for the other process to handle it.
    ui::PostMessage(startWindow, ui::WM_COMMAND, ui::MakeWParam(1011, ui::BN_CLICKED));
}

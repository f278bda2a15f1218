#include <cstdio>
#include <cstring>

#include "host/bridge.h"
#include "platform/desktop_entries.h"
#include "platform/named_mutex.h"
#include "platform/paths.h"
#include "platform/ui/app.h"

// briskohost [--install | --uninstall]: the control's host for pages in the
// user's browser; --install makes it start at log-on.
int main(int argc, char** argv) {
    const std::string program = (platform::ProgramDir() / "briskohost").string();
    if (argc > 1 && std::strcmp(argv[1], "--install") == 0)
        return platform::desktop::WriteAutostartEntry("briskohost", program) ? 0 : 1;
    if (argc > 1 && std::strcmp(argv[1], "--uninstall") == 0)
        return platform::desktop::RemoveAutostartEntry("briskohost") ? 0 : 1;

    platform::NamedMutex single("briskohost");
    if (!single.valid() || single.alreadyExisted()) return 0;
    (void)single.Wait(std::chrono::milliseconds(0));
    // The control draws through the layer: its application object comes first.
    platform::ui::InitUi();
    auto log = [](const std::string& line) { std::fprintf(stderr, "briskohost: %s\n", line.c_str()); };
    briskohost::Bridge bridge(briskohost::ReadSettings(platform::ProgramDir()), platform::ProgramDir() / "web", log);
    if (!bridge.Start()) return 1;
    log("listening on 127.0.0.1:" + std::to_string(bridge.port()));
    return platform::ui::RunMessageLoop();
}

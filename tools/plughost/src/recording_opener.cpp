#include "plughost/recording_opener.h"

#include <cstdlib>
#include <fstream>

#include "platform/ui/app.h"

namespace fs = std::filesystem;

RecordingOpener::RecordingOpener(const fs::path& folder) {
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    const fs::path bin = folder / "opener-bin";
    fs::create_directories(bin);
    log_ = folder / "opened.txt";
    const fs::path script = bin / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
}

RecordingOpener::~RecordingOpener() {
    setenv("PATH", oldPath_.c_str(), 1);
}

std::vector<std::string> RecordingOpener::Opened(std::size_t atLeast) const {
    std::vector<std::string> lines;
    platform::ui::PumpMessagesUntil(
        [&] {
            lines.clear();
            std::ifstream in(log_);
            for (std::string l; std::getline(in, l);) lines.push_back(l);
            return lines.size() >= atLeast;
        },
        std::chrono::seconds(4));
    return lines;
}

void RecordingOpener::Clear() {
    fs::remove(log_);
}

fs::path RecordingOpener::LocalPath(const std::string& opened) {
    return opened.rfind("file://", 0) == 0 ? opened.substr(7) : opened;
}

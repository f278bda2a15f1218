// The provider's simulated web host for the demo: portal_sim --page PATH=FILE...
// serves each file at its path on a free port of 127.0.0.1 ("listening on
// 127.0.0.1:<port>"), prints one line per request and ends on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "sim/portal_server.h"
#include "stop_signals.h"

namespace {

std::string TypeOf(const std::string& file) {
    const auto dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : file.substr(dot + 1);
    if (ext == "png") return "image/png";
    if (ext == "gif") return "image/gif";
    if (ext == "css") return "text/css";
    if (ext == "js") return "application/javascript";
    return "text/html; charset=GBK";
}

}  // namespace

int main(int argc, char** argv) {
    const sigset_t stopSignals = sim::BlockStopSignals();

    sim::PortalServer portal;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg != "--page" || i + 1 >= argc || std::string(argv[i + 1]).find('=') == std::string::npos) {
            std::fprintf(stderr, "usage: portal_sim [--page PATH=FILE]...\n");
            return 2;
        }
        const std::string spec = argv[++i];
        const std::string path = spec.substr(0, spec.find('=')), file = spec.substr(spec.find('=') + 1);
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "portal_sim: cannot read %s\n", file.c_str());
            return 2;
        }
        portal.page(path, std::string(std::istreambuf_iterator<char>(in), {}), TypeOf(file));
    }
    std::printf("portal_sim: listening on 127.0.0.1:%d\n", portal.port());
    std::fflush(stdout);
    // The requests as they come; a stop signal ends the wait.
    std::size_t shown = 0;
    for (;;) {
        const timespec tick{0, 100 * 1000 * 1000};
        if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) break;
        const auto requests = portal.requests();
        for (; shown < requests.size(); ++shown)
            std::printf("%s /%s\n", requests[shown].method.c_str(),
                        requests[shown].path.substr(requests[shown].path.empty() ? 0 : 1).c_str());
        std::fflush(stdout);
    }
    return 0;
}

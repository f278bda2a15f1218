// Test helper: logs <count> diagnostic rows typed <tag> into <dir>client.db and
// ends the way <end> says: "return" from main, "exit" or "ExitProcess".
#include <cstdlib>
#include <string>

#include "base/host_context.h"
#include "base/request_head.h"
#include "platform/exit_process.h"

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    static HostContext host;
    host.m_strAppDir = argv[1];
    g_pubdata = &host;
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) LogBugInfo(argv[2], "send", std::to_string(i));
    const std::string end = argv[4];
    if (end == "exit") std::exit(0);
    if (end == "ExitProcess") platform::ExitProcess(0);
    return 0;
}

#include "linkkeeper/linkkeeper_app.h"

#include "platform/named_mutex.h"

std::string CLinkkeeperApp::CommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) {
        if (!line.empty()) line.push_back(' ');
        line += a;
    }
    return line;
}

int CLinkkeeperApp::Run(const std::vector<std::string>& args) {
    const std::string cmd = CommandLine(args);
    // A link is forwarded even while another instance runs: the datagram is
    // one send, and the one that runs may be only the empty window.
    if (!cmd.empty()) return dlg_.ForwardCommand(cmd);
    platform::NamedMutex single("linkkeeper");
    if (!single.valid() || single.alreadyExisted()) return 0;
    (void)single.Wait(std::chrono::milliseconds(0));
    return dlg_.RunEmptyWindow();
}

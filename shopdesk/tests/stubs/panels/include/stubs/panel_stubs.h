#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The stand-in Advertisements plug-in seen from a test: copied into a program
// folder, scripted there and read back (the home panel and notice board
// stand-ins are the host stubs, tests/hoststubs).
class PanelPluginStubs {
public:
    struct Call {
        std::string exportName;
        std::string args;
    };

    static constexpr const char* kPlugins[] = {"Advertisements"};

    // Copies the stubs as <dir>/<plug-in>.so, with no calls recorded.
    explicit PanelPluginStubs(std::filesystem::path programDir);

    void Script(const std::string& plugin, const std::string& exportName, int result,
                const std::string& out = {});
    std::vector<Call> Calls(const std::string& plugin) const;
    std::vector<Call> Calls(const std::string& plugin, const std::string& exportName) const;

private:
    std::filesystem::path dir_;
};

#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The stand-in homepanel, noticeboard and Advertisements plug-ins seen from a
// test: copied into a program folder, scripted there and read back.
class PanelPluginStubs {
public:
    struct Call {
        std::string exportName;
        std::string args;
    };

    static constexpr const char* kPlugins[] = {"homepanel", "noticeboard", "Advertisements"};

    // Copies the three stubs as <dir>/<plug-in>.so, with no calls recorded.
    explicit PanelPluginStubs(std::filesystem::path programDir);

    void Script(const std::string& plugin, const std::string& exportName, int result,
                const std::string& out = {});
    std::vector<Call> Calls(const std::string& plugin) const;
    std::vector<Call> Calls(const std::string& plugin, const std::string& exportName) const;

private:
    std::filesystem::path dir_;
};

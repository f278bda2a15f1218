/*
 * Copies stub libraries into a folder and talks to them through two text files per plug-in beside
 * them: Script writes the answers, Calls reads back what was recorded. Nothing is cached, so Calls
 * sees the file as it is at that moment.
 */
#include "stubs/panel_stubs.h"

#include <fstream>
#include <sstream>

#include "stub_script.h"

namespace fs = std::filesystem;

PanelPluginStubs::PanelPluginStubs(fs::path programDir) : dir_(std::move(programDir)) {
    fs::create_directories(dir_);
    for (const char* plugin : kPlugins) {
        const std::string name = std::string(plugin) + ".so";
        fs::copy_file(fs::path(PANEL_STUB_DIR) / name, dir_ / name, fs::copy_options::overwrite_existing);
        // The error code overload keeps a file that does not exist from throwing; a failed copy
        // above still throws.
        std::error_code ec;
        fs::remove(dir_ / (std::string(plugin) + "_calls.txt"), ec);
        fs::remove(dir_ / (std::string(plugin) + "_stub.txt"), ec);
    }
}

void PanelPluginStubs::Script(const std::string& plugin, const std::string& exportName, int result,
                              const std::string& out) {
    // Appends, so answers scripted earlier stay in the file.
    std::ofstream f(dir_ / (plugin + "_stub.txt"), std::ios::binary | std::ios::app);
    f << sim::stub::FormatScriptLine({exportName, result, out});
}

std::vector<PanelPluginStubs::Call> PanelPluginStubs::Calls(const std::string& plugin) const {
    // With no calls file yet, the text stays empty.
    std::ifstream f(dir_ / (plugin + "_calls.txt"), std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    std::vector<Call> out;
    for (auto& c : sim::stub::ParseCalls(text.str())) out.push_back({c.exportName, c.args});
    return out;
}

std::vector<PanelPluginStubs::Call> PanelPluginStubs::Calls(const std::string& plugin,
                                                            const std::string& exportName) const {
    std::vector<Call> out;
    for (auto& c : Calls(plugin))
        if (c.exportName == exportName) out.push_back(c);
    return out;
}

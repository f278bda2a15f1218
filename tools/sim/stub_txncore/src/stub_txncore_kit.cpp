#include "sim/stub_txncore.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "stub_script.h"

namespace sim {

namespace fs = std::filesystem;

fs::path StubTxnCore::BuiltLibrary() {
    return STUB_TXNCORE_PATH;
}

StubTxnCore::StubTxnCore(fs::path programDir) : dir_(std::move(programDir)) {
    fs::create_directories(dir_);
    fs::copy_file(BuiltLibrary(), dir_ / "txncore.so", fs::copy_options::overwrite_existing);
    ClearScript();
    ClearCalls();
}

void StubTxnCore::Script(const std::string& exportName, int result, const std::string& out) {
    std::ofstream f(dir_ / stub::kScriptFile, std::ios::binary | std::ios::app);
    f << stub::FormatScriptLine({exportName, result, out});
    if (!f) throw std::runtime_error("cannot write the stub's script");
}

void StubTxnCore::ClearScript() {
    std::error_code ec;
    fs::remove(dir_ / stub::kScriptFile, ec);
}

std::vector<StubTxnCore::Call> StubTxnCore::Calls() const {
    std::ifstream f(dir_ / stub::kCallsFile, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    std::vector<Call> out;
    for (auto& c : stub::ParseCalls(text.str())) out.push_back({c.exportName, c.args});
    return out;
}

std::vector<StubTxnCore::Call> StubTxnCore::Calls(const std::string& exportName) const {
    std::vector<Call> out;
    for (auto& c : Calls())
        if (c.exportName == exportName) out.push_back(c);
    return out;
}

void StubTxnCore::ClearCalls() {
    std::error_code ec;
    fs::remove(dir_ / stub::kCallsFile, ec);
}

}  // namespace sim

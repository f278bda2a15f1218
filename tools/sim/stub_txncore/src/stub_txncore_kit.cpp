#include "sim/stub_txncore.h"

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
    stub::AppendScriptFile((dir_ / stub::kScriptFile).string(), {exportName, result, out});
}

void StubTxnCore::ClearScript() {
    stub::RemoveStubFile((dir_ / stub::kScriptFile).string());
}

std::vector<StubTxnCore::Call> StubTxnCore::Calls() const {
    std::vector<Call> out;
    for (auto& c : stub::ReadCallsFile((dir_ / stub::kCallsFile).string())) out.push_back({c.exportName, c.args});
    return out;
}

std::vector<StubTxnCore::Call> StubTxnCore::Calls(const std::string& exportName) const {
    std::vector<Call> out;
    for (auto& c : Calls())
        if (c.exportName == exportName) out.push_back(c);
    return out;
}

void StubTxnCore::ClearCalls() {
    stub::RemoveStubFile((dir_ / stub::kCallsFile).string());
}

}  // namespace sim

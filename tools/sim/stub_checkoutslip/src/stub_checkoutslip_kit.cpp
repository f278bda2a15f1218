#include "sim/stub_checkoutslip.h"

#include <fstream>

#include "stub_files.h"
#include "stub_script.h"

namespace sim {

namespace fs = std::filesystem;

StubCheckoutSlip::StubCheckoutSlip(fs::path programDir, Form form) : dir_(std::move(programDir)) {
    fs::create_directories(dir_);
    if (form == Form::NotALibrary) {
        std::ofstream(library(), std::ios::binary | std::ios::trunc) << "not a shared object\n";
    } else {
        const fs::path built = form == Form::Whole ? STUB_CHECKOUTSLIP_PATH : STUB_CHECKOUTSLIP_NORESULT_PATH;
        fs::copy_file(built, library(), fs::copy_options::overwrite_existing);
    }
    ClearScript();
    ClearCalls();
}

void StubCheckoutSlip::ScriptResult(int paid, int payWay) {
    stub::AppendScriptFile((dir_ / stub::kSlipScriptFile).string(), {"GetPayResult", paid, std::to_string(payWay)});
}

void StubCheckoutSlip::ClearScript() {
    stub::RemoveStubFile((dir_ / stub::kSlipScriptFile).string());
}

std::vector<StubCheckoutSlip::Call> StubCheckoutSlip::Calls() const {
    std::vector<Call> out;
    for (auto& c : stub::ReadCallsFile((dir_ / stub::kSlipCallsFile).string())) out.push_back({c.exportName, c.args});
    return out;
}

std::vector<StubCheckoutSlip::Call> StubCheckoutSlip::Calls(const std::string& exportName) const {
    std::vector<Call> out;
    for (auto& c : Calls())
        if (c.exportName == exportName) out.push_back(c);
    return out;
}

std::string StubCheckoutSlip::ParamNames(const std::vector<Call>& calls) {
    std::string out;
    for (const auto& c : calls) out += c.args.substr(0, c.args.find('=')) + " ";
    return out;
}

std::string StubCheckoutSlip::ParamValue(const std::vector<Call>& calls, const std::string& name) {
    for (const auto& c : calls)
        if (c.args.rfind(name + "=", 0) == 0) return c.args.substr(name.size() + 1);
    return "(none)";
}

void StubCheckoutSlip::ClearCalls() {
    stub::RemoveStubFile((dir_ / stub::kSlipCallsFile).string());
}

}  // namespace sim

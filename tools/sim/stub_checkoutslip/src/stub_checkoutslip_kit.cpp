#include "sim/stub_checkoutslip.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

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
    std::ofstream f(dir_ / stub::kSlipScriptFile, std::ios::binary | std::ios::app);
    f << stub::FormatScriptLine({"GetPayResult", paid, std::to_string(payWay)});
    if (!f) throw std::runtime_error("cannot write the stub's script");
}

void StubCheckoutSlip::ClearScript() {
    std::error_code ec;
    fs::remove(dir_ / stub::kSlipScriptFile, ec);
}

std::vector<StubCheckoutSlip::Call> StubCheckoutSlip::Calls() const {
    std::ifstream f(dir_ / stub::kSlipCallsFile, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    std::vector<Call> out;
    for (auto& c : stub::ParseCalls(text.str())) out.push_back({c.exportName, c.args});
    return out;
}

std::vector<StubCheckoutSlip::Call> StubCheckoutSlip::Calls(const std::string& exportName) const {
    std::vector<Call> out;
    for (auto& c : Calls())
        if (c.exportName == exportName) out.push_back(c);
    return out;
}

void StubCheckoutSlip::ClearCalls() {
    std::error_code ec;
    fs::remove(dir_ / stub::kSlipCallsFile, ec);
}

}  // namespace sim

#include "automatic/automatic_app.h"

#include <utility>

#include "platform/clock.h"
#include "platform/process.h"
#include "xml/xml_config.h"

namespace {

constexpr std::uint32_t kStartPauseMs = 500;

bool bareFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string::npos;
}

bool startDetached(const std::filesystem::path& program) {
    platform::Process p;
    return p.Start(program) == platform::ProcessError::Ok;  // not waited for: it is the main program
}

}  // namespace

CAutomaticApp::CAutomaticApp(std::filesystem::path dir, Starter start)
    : dir_(std::move(dir)), start_(start ? std::move(start) : Starter(startDetached)) {}

std::filesystem::path CAutomaticApp::MainProgramPath(const std::filesystem::path& dir, const std::string& proname) {
    // The value comes from a file anyone who can write the folder may edit:
    // only a program beside this one is started.
    std::string name = bareFileName(proname) ? proname : std::string(kDefaultProgram);
    std::filesystem::path file = dir / name;
    const std::string ext = ".exe";
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) file = dir / name.substr(0, name.size() - ext.size());
    }
    return file;
}

bool CAutomaticApp::InitInstance() {
    const std::string settings = (dir_ / xml::kConfigXml).string();
    CXmlConfig config;
    (void)config.SetValue(settings.c_str(), xml::kInfoSection, "Automaticlog", "1");
    char proname[100] = {};
    (void)config.GetValue(settings.c_str(), xml::kInfoSection, "proname", proname);
    platform::SleepMs(kStartPauseMs);
    (void)start_(MainProgramPath(dir_, proname));  // nothing is reported
    return false;
}

#include "shell/startup_settings.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/daily_log.h"
#include "platform/paths.h"
#include "xml/xml_config.h"

namespace startup {

namespace {

std::string Path(const std::string& dir, const char* name) {
    return platform::JoinPath(dir, name).string();
}

// A key's value cut to capacity - 1 bytes; empty when missing.
template <std::size_t N>
std::string Value(const std::string& dir, const char* file, const char* key, bool* found = nullptr) {
    char buf[N] = {};
    CXmlConfig cfg;
    bool ok = cfg.GetValue(Path(dir, file).c_str(), xml::kInfoSection, key, buf, N);
    if (found) *found = ok;
    return buf;
}

// config.xml holds the saved password (the login page's remembered sign-in):
// whoever writes it leaves it readable by its owner only.
bool WriteConfigValue(const std::string& dir, const char* key, const char* value) {
    const std::string path = Path(dir, xml::kConfigXml);
    CXmlConfig cfg;
    bool written = cfg.SetValue(path.c_str(), xml::kInfoSection, key, value);
    std::error_code ec;
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return written;
}

}  // namespace

void WriteProgramName(const std::string& dir, const std::string& appName) {
    (void)WriteConfigValue(dir, "proname", (appName + ".exe").c_str());
}

int ReadVersionSettings(const std::string& dir, HostContext& ctx) {
    const std::string updateFlag = Value<10>(dir, xml::kConfigXml, "updateflage");
    const int bound = std::atoi(Value<10>(dir, xml::kConfigXml, "WetherBind").c_str()) != 0 ? 1 : 0;
    ctx.m_nShowUpdHints = std::atoi(Value<10>(dir, xml::kAutoUpdateXml, "ShowUpdHints").c_str());
    if (std::atoi(updateFlag.c_str()) == 1) {
        WriteLog("启动客户端", "用新的配置方案读取配文件！");
        bool found = false;
        std::string dataVer = Value<100>(dir, xml::kConfigXml, "DataVer", &found);
        // The key counts when it exists, even empty; GetValue leaves an empty
        // value unread, which keeps the record's own.
        if (found && !dataVer.empty()) ctx.m_strDataVer = dataVer;
    } else {
        WriteLog("启动客户端", "用原来的配置方案读取配文件！");
        char version[100] = {}, softVer[100] = {}, dataVer[100] = {};
        ctx.ReadAutoUpdateVersion(version, sizeof version, softVer, sizeof softVer, dataVer, sizeof dataVer);
        if (dataVer[0]) ctx.m_strDataVer = dataVer;
    }
    ctx.m_strHardVer = "V1.0.0";
    return bound;
}

int TakeAutoStartRequest(const std::string& dir) {
    const int request = std::atoi(Value<10>(dir, xml::kConfigXml, "Automaticlog").c_str());
    (void)WriteConfigValue(dir, "Automaticlog", "0");
    return request;
}

void ReadWebAddresses(const std::string& dir, HostContext& ctx) {
    const struct {
        const char* key;
        std::string HostContext::*field;
    } rows[] = {
        {"formslogin", &HostContext::m_strFormsLogin},
        {"formsdown", &HostContext::m_strFormsDown},
        {"ipstoredvalue", &HostContext::m_strStoredvalueUrl},
        {"electronicrequestUrl", &HostContext::m_strElecRequestUrl},
        {"tongzijie", &HostContext::m_strFinUrl},
        {"guideurl", &HostContext::m_strGuideUrl},
    };
    for (const auto& row : rows) ctx.*row.field = Value<200>(dir, xml::kConfigXml, row.key);
}

void ReadServerAddresses(const std::string& dir, HostContext& ctx) {
    const std::string type = Value<3>(dir, xml::kAddrXml, "type");
    ctx.m_strUrl = Value<200>(dir, xml::kAddrXml, ("ip" + type).c_str());
    ctx.m_strDownUrl = Value<200>(dir, xml::kAddrXml, ("ipdown" + type).c_str());
}

std::string RunningProgramTitle(const std::string& dir) {
    std::string name = Value<100>(dir, xml::kConfigXml, "proname");
    if (name.empty()) name = "shopdesk";
    if (auto exe = name.find(".exe"); exe != std::string::npos) name.erase(exe);
    return name;
}

void MarkVerified(const std::string& dir) {
    (void)WriteConfigValue(dir, "VERIFYED", "1");
}

std::string SoftwareVersionText(const HostContext& ctx) {
    return ctx.m_strSoftVer + "+" + ctx.m_strAppName + "+WIN+" + ctx.m_strAppOsDetail;
}

}  // namespace startup

#include "remitdesk/settings.h"

#include <algorithm>
#include <cstdlib>

#include "xml/xml_config.h"

namespace remit {

std::string InfoValue(const std::string& programDir, const char* key, const char* fallback) {
    char buffer[512] = {};
    CXmlConfig config;
    const std::string path = programDir + xml::kConfigXml;
    if (!config.GetValue(path.c_str(), xml::kInfoSection, key, buffer) || !buffer[0]) return fallback;
    return buffer;
}

std::chrono::milliseconds InfoMillis(const std::string& programDir, const char* key,
                                     std::chrono::milliseconds fallback) {
    const std::string v = InfoValue(programDir, key, "");
    return v.empty() ? fallback : std::chrono::milliseconds(std::max(0L, std::atol(v.c_str())));
}

std::string ServiceTel(const std::string& programDir) {
    return InfoValue(programDir, "ServiceTel", "400-000-0000");
}

std::string DemoUrl(const std::string& programDir) {
    return InfoValue(programDir, "PayoutDemoUrl", "");
}

Pauses ReadPauses(const std::string& programDir) {
    Pauses p;
    auto read = [&](const char* key, std::chrono::milliseconds& into) {
        const std::string v = InfoValue(programDir, key, "");
        if (!v.empty()) into = std::chrono::milliseconds(std::max(0L, std::atol(v.c_str())));
    };
    read("PayoutSettleMs", p.settle);
    read("PayoutShownMs", p.shown);
    read("PayoutCloseMs", p.close);
    return p;
}

std::chrono::milliseconds ChooseListPause(const std::string& programDir) {
    const std::string v = InfoValue(programDir, "PayoutListPauseMs", "200");
    return std::chrono::milliseconds(std::max(0L, std::atol(v.c_str())));
}

}  // namespace remit

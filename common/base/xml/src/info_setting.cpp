#include "xml/info_setting.h"

#include "xml/xml_config.h"

namespace xml {

std::string InfoSetting(const std::string& programDir, const char* key, const std::string& fallback) {
    char buffer[512] = {};
    CXmlConfig config;
    const std::string path = programDir + kConfigXml;
    if (!config.GetValue(path.c_str(), kInfoSection, key, buffer) || !buffer[0]) return fallback;
    return buffer;
}

}  // namespace xml

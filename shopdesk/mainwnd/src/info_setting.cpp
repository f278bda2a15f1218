#include "mainwnd/info_setting.h"

#include "xml/xml_config.h"

std::string InfoSetting(const std::string& appDir, const char* key, const char* fallback) {
    char buffer[200] = {};
    CXmlConfig config;
    const std::string path = appDir + xml::kConfigXml;
    if (!config.GetValue(path.c_str(), xml::kInfoSection, key, buffer) || !buffer[0]) return fallback;
    return buffer;
}

#include "base/program_keys.h"

#include "base/host_context.h"
#include "platform/paths.h"
#include "xml/xml_config.h"

namespace {

std::string setting(const char* key, const char* fallback) {
    const std::string dir = g_pubdata ? g_pubdata->m_strAppDir : std::string();
    const std::string path = platform::JoinPath(dir, xml::kConfigXml).string();
    char value[200] = {};
    CXmlConfig config;
    if (!config.GetValue(path.c_str(), xml::kInfoSection, key, value) || value[0] == 0) return fallback;
    return value;
}

}  // namespace

std::string LoginMasterKey() {
    return setting("LoginMasterKey", kDefaultLoginMasterKey);
}
std::string ClientAuthCode() {
    return setting("ClientAuthCode", kDefaultClientAuthCode);
}
std::string ServicePhone() {
    return setting("ServicePhone", kDefaultServicePhone);
}

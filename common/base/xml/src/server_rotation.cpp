#include "xml/server_rotation.h"

#include <cstdlib>

#include "xml/xml_config.h"

namespace xml {

ServerAddresses RotateServer(const std::string& addrPath) {
    CXmlConfig config;
    char type[20] = {};
    config.GetValue(addrPath.c_str(), kInfoSection, "type", type);
    const int n = std::atoi(type);
    ServerAddresses next;
    next.type = n < 3 ? n + 1 : 1;
    const std::string number = std::to_string(next.type);
    char url[200] = {}, down[200] = {};
    if (config.GetValue(addrPath.c_str(), kInfoSection, ("ip" + number).c_str(), url)) next.url = url;
    if (config.GetValue(addrPath.c_str(), kInfoSection, ("ipdown" + number).c_str(), down)) next.downUrl = down;
    config.SetValue(addrPath.c_str(), kInfoSection, "type", number.c_str());
    return next;
}

}  // namespace xml

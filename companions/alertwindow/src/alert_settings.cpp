#include "alertwindow/alert_settings.h"

#include <cstdlib>

#include "base/daily_log.h"
#include "platform/paths.h"
#include "xml/xml_config.h"

namespace {

// The key's text cut to `width - 1` bytes, as the fixed buffers hold it; empty when missing.
std::string Key(const std::string& file, const char* key, std::size_t width) {
    std::string buffer(width, '\0');
    CXmlConfig cfg;
    if (!cfg.GetValue(file.c_str(), "Info", key, buffer.data(), buffer.size())) return {};
    buffer.resize(buffer.find('\0'));
    return buffer;
}

}  // namespace

AlertSettings ReadAlertSettings(const std::string& programDir) {
    const std::string config = platform::JoinPath(programDir, "config.xml").string();
    const std::string addr = platform::JoinPath(programDir, "addr.xml").string();
    AlertSettings s;
    const int systimer = std::atoi(Key(config, "systimer", 100).c_str());
    s.proname = Key(config, "proname", 100);
    s.pushHost = Key(config, "MsgRemoteIp", 20);
    const int port = std::atoi(Key(config, "MsgRemotePort", 20).c_str());
    s.pushPort = port != 0 ? port : kDefaultPushPort;
    const std::string type = Key(addr, "type", 20);
    s.listUrl = Key(addr, ("ip" + type).c_str(), 256);
    WriteLog("读取config.xml文件的proname", s.proname.c_str());
    s.formslogin = Key(config, "formslogin", 256);
    if (systimer <= 0) {
        CXmlDocument doc;
        (void)doc.WriteKey(config, "Info", "systimer", "18000");
    }
    if (s.proname.empty()) s.proname = kDefaultProname;
    return s;
}

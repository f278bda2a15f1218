#pragma once

#include <string>

// The notice program's settings, read at its start from the settings documents
// of its program directory (config.xml and addr.xml, section Info).
struct AlertSettings {
    std::string proname;    // the main program's process name, at most 99 characters
    std::string pushHost;   // MsgRemoteIp, at most 19 characters
    int pushPort = 10001;   // MsgRemotePort; 10001 when missing or 0
    std::string listUrl;    // addr.xml Info/ip<type>: base of the list and content requests
    std::string formslogin; // base of the notice pages
};

inline constexpr const char* kDefaultProname = "shopdesk.exe";
inline constexpr int kDefaultPushPort = 10001;

// Reads the settings in the program's order and adds Info/systimer "18000" to
// config.xml when its value is not above 0 and the element is missing.
AlertSettings ReadAlertSettings(const std::string& programDir);

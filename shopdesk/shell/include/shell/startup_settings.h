#pragma once

#include <string>

#include "base/host_context.h"

// What start-up reads from and writes to the settings documents of the program
// directory `dir` (no trailing separator). No windows here.
namespace startup {

// config.xml Info/proname = "<appName>.exe", for the start-with-Windows relauncher.
void WriteProgramName(const std::string& dir, const std::string& appName);

// updateflage, WetherBind, ShowUpdHints and the data version (config.xml
// DataVer under the newer scheme, else <DataVer> of config\autoupdate.xml);
// the hardware version becomes "V1.0.0". Returns the bound flag (0 or 1).
int ReadVersionSettings(const std::string& dir, HostContext& ctx);

// config.xml Info/Automaticlog as an integer (0 when missing), then written "0",
// so that an automatic start is honoured once.
int TakeAutoStartRequest(const std::string& dir);

// The six web base addresses of config.xml, at most 199 characters each.
void ReadWebAddresses(const std::string& dir, HostContext& ctx);

// addr.xml Info/type picks the keys ip<type> and ipdown<type> of the front-end
// and download addresses.
void ReadServerAddresses(const std::string& dir, HostContext& ctx);

// config.xml Info/VERIFYED = "1" after a successful sign-in.
void MarkVerified(const std::string& dir);

// Every write of config.xml here leaves the file readable by its owner only,
// since it holds the saved password.

// The title of the running instance's window: config.xml Info/proname cut at
// ".exe", "shopdesk" when empty.
std::string RunningProgramTitle(const std::string& dir);

// "<program version>+<application name>+WIN+<operating-system description>".
std::string SoftwareVersionText(const HostContext& ctx);

}  // namespace startup

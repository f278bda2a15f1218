#pragma once

#include <string>

// The fund-collection plug-in's own HTTP exchange, under its request builder.
namespace fund {

// What a request that reached no server tells the user.
inline constexpr const char* kNoConnectionText = "连接失败,请检查本地网络或者稍后再试!";

// POSTs `body` to `url` ("Content-Type: textml", redirects followed). `reply`
// becomes the body followed by the bytes the server sent; 0 when the exchange
// completed, 1 when it failed (no connection, the time-out passed), with
// libcurl's text in `errorText` (at least 256 bytes). Failures are written to
// the standard error stream and to the daily log.
int HttpPostJsonGlobal(const std::string& url, const std::string& body, std::string& reply, char* errorText);

// The time limit of one exchange in seconds (setting "FundPostTimeoutSec", 30).
int PostTimeoutSeconds();
void SetPostTimeoutSeconds(int seconds);

// Makes every request of this module go through HttpPostJsonGlobal, with the
// plug-in's connection-failure text; reads the time limit from the settings.
void InstallTransport(const std::string& programDir);

}  // namespace fund

#include "fundsweep/transport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/daily_log.h"
#include "base/http_transport.h"
#include "base/server_request.h"
#include "remitdesk/settings.h"

namespace fund {

namespace {
std::atomic<int> g_timeout{30};

int ThroughGlobal(const std::string& url, const std::string& body, std::string& reply, char* errorText, int) {
    return HttpPostJsonGlobal(url, body, reply, errorText);
}
}  // namespace

int PostTimeoutSeconds() {
    return g_timeout;
}

void SetPostTimeoutSeconds(int seconds) {
    g_timeout = seconds > 0 ? seconds : 30;
}

int HttpPostJsonGlobal(const std::string& url, const std::string& body, std::string& reply, char* errorText) {
    char error[kHttpErrorTextSize] = {};
    std::string posted;
    // The foundations' exchange sets libcurl up once per process and ends in
    // the time limit; it leaves `posted` empty when nothing was performed.
    // Its set-up diagnostics reach the daily log as well as the error stream.
    int set = 0;
    {
        HttpDiagnostics logged([](const std::string& line) { WriteLog("资金归集", line.c_str()); });
        set = HttpPostJson(url, body, posted, error, g_timeout);
    }
    if (errorText) std::snprintf(errorText, kHttpErrorTextSize, "%s", error);
    if (set != 0 || (posted.empty() && error[0])) {
        char line[kHttpErrorTextSize + 600];
        std::snprintf(line, sizeof line, "Failed to get '%.500s' [%s]", url.c_str(), error);
        std::fprintf(stderr, "%s\n", line);
        WriteLog("资金归集", line);
        return 1;
    }
    reply = std::move(posted);
    return 0;
}

void InstallTransport(const std::string& programDir) {
    SetPostTimeoutSeconds(std::atoi(remit::InfoValue(programDir, "FundPostTimeoutSec", "30").c_str()));
    SetRequestTransport(&ThroughGlobal, kNoConnectionText);
}

}  // namespace fund

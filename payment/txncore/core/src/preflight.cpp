#include <cstdlib>
#include <mutex>
#include <string>

#include "core_state.h"
#include "platform/text.h"
#include "txncore/local_param_db.h"
#include "txncore/status.h"
#include "txncore/terminal.h"
#include "txncore/utilities.h"

namespace txncore {

namespace {

std::mutex gLock;
PreflightState gState;

int Number(const std::string& s) {
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

}  // namespace

PreflightState LastPreflight() {
    std::lock_guard<std::mutex> g(gLock);
    return gState;
}

int PreflightCheck() {
    char cpu[64] = {};
    CpuUsageText(cpu);
    LogToStore(cpu, "信息");
    LogToStore(("操作系统版本：" + platform::Utf16ToGbk(WindowsVersionAndEditionText()).text).c_str(),
               "信息");
    LogToStore(platform::Utf16ToGbk(MemoryUsageText()).text.c_str(), "信息");
    detail::WithTerminalStore([](CLocalParamDb& db) { (void)db.PurgeLog(30); });

    LogToStore("注册表检查", "信息");
    PreflightState st;
    st.today = TodayNumber();
    const int signInDate = Number(ReadTerParam("SignInDate"));
    WriteTerParam("SignInSymbol", signInDate == st.today ? "0" : "1");
    WriteTerParamInt("SignInDate", st.today);

    const std::string com = ReadTerParam("ComPort");
    if (com.empty()) {
        WriteTerParam("ComPort", "0");
    } else {
        st.comPort = Number(com);
    }
    const std::string cd = ReadTerParam("CDComPort");
    if (!cd.empty()) st.cdComPort = Number(cd);
    TraceLine(ReadTerParam("Batch").c_str());
    st.signInSymbol = Number(ReadTerParam("SignInSymbol"));
    std::lock_guard<std::mutex> g(gLock);
    gState = st;
    return 0;
}

}  // namespace txncore

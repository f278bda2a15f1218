// The terminal binding and login and the order-information download of
// txncore.so. No exception crosses the boundary.

#include "core_host.h"
#include "core_objects.h"
#include "outside/down_order.h"
#include "outside/terminal_login.h"
#include "txncore/session.h"
#include "txncore/status.h"
#include "txncore/utilities.h"

#define OUTSIDE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace txncore;
using namespace txncore::outside;

namespace {

class CoreRows final : public SettingsRows {
public:
    std::string read(const char* name) override { return ReadEnvParam(name); }
    void write(const char* name, const std::string& value) override { WriteEnvParam(name, value.c_str()); }
    std::filesystem::path keyFolder() override { return StoreDirectory(); }
    std::string volumeSerial() override { return VolumeSerialId(); }
};

using FlowFn = int (*)(sale::SaleHost&, SettingsRows&, const LoginArgs&, std::string&);

int RunExport(FlowFn flow, const LoginArgs& a) {
    sale::SaleHost& host = sale::CoreHost();
    host.log("终端绑定开始", "信息");
    host.preflight();
    CoreRows rows;
    std::string error;
    if (flow(host, rows, a, error) == 1) {
        host.log("终端绑定结束", "信息");
        return 0;
    }
    // The flow's own code stays inside; its text is what GetPayError reports.
    if (error.empty())
        SetFlowState(-1);
    else
        SetPayError(-1, "", "", error.c_str());
    return -1;
}

LoginArgs Args(const char* inst, const char* merch, const char* term, const char* auth, const char* user,
               const char* password) {
    LoginArgs a;
    a.institutionNo = inst;
    a.merchantNo = merch;
    a.terminalNo = term;
    a.authCode = auth;
    a.userName = user;
    a.password = password;
    return a;
}

}  // namespace

OUTSIDE_EXPORT int TerminalLogin(const char* institutionNo, const char* merchantNo, const char* terminalNo,
                                 const char* userName, const char* password) noexcept try {
    return RunExport(RunTerminalLogin, Args(institutionNo, merchantNo, terminalNo, nullptr, userName, password));
} catch (...) {
    return -1;
}

OUTSIDE_EXPORT const char* TerminalLogin_char(const char* institutionNo, const char* merchantNo,
                                              const char* terminalNo, const char* userName,
                                              const char* password) noexcept try {
    return TextResult(StateToText(TerminalLogin(institutionNo, merchantNo, terminalNo, userName, password)));
} catch (...) {
    return "-1";
}

OUTSIDE_EXPORT int TerminalVerify(const char* institutionNo, const char* merchantNo, const char* terminalNo,
                                  const char* authCode, const char* userName, const char* password) noexcept try {
    return RunExport(RunTerminalBinding, Args(institutionNo, merchantNo, terminalNo, authCode, userName, password));
} catch (...) {
    return -1;
}

OUTSIDE_EXPORT const char* TerminalVerify_char(const char* institutionNo, const char* merchantNo,
                                               const char* terminalNo, const char* authCode, const char* userName,
                                               const char* password) noexcept try {
    return TextResult(
        StateToText(TerminalVerify(institutionNo, merchantNo, terminalNo, authCode, userName, password)));
} catch (...) {
    return "-1";
}

OUTSIDE_EXPORT int PlusPos_DownOrder(const char* url, const char* institutionNo, const char* merchantNo,
                                     const char* terminalNo, const char* businessCode, const char* query,
                                     char* out) noexcept try {
    DownOrderArgs a;
    a.url = url;
    a.institutionNo = institutionNo;
    a.merchantNo = merchantNo;
    a.terminalNo = terminalNo;
    a.businessCode = businessCode;
    a.query = query;
    return DownloadOrderInfo(sale::CoreHost(), a, out);
} catch (...) {
    return -2;
}

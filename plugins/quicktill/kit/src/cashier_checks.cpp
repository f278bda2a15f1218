#include "quicktill_kit/cashier_checks.h"

#include <string_view>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/lookup_lists.h"
#include "base/plugin_abi.h"
#include "base/t0_answer.h"
#include "clientdb/client_db.h"
#include "commonui/waitfor_dlg.h"
#include "quicktill_kit/terminal_holds.h"
#include "platform/clock.h"
#include "platform/module.h"
#include "platform/joining_thread.h"
#include "platform/ui/messages.h"

namespace {

using CheckFn = int (*)(const char* kind, int* flag);
using T0QueryFn = int (*)(const char*, const char*, const char*, const char*, char*);

template <class Fn>
Fn Export(void* library, std::string_view name) {
    return reinterpret_cast<Fn>(platform::FindExport(library, name));
}

void SetFlag(std::atomic<std::uint8_t>* flag, std::uint8_t v) {
    if (flag) flag->store(v);
}

void Show(const CashierCheckTarget& t, const char* name) {
    if (t.showPicture) t.showPicture(t.programDir + "image/" + name);
}

// Closes the wait dialog whichever way the check ends.
struct WaitCloser {
    CWaitfordlg* wait;
    ~WaitCloser() {
        if (wait) wait->EndWait();
    }
};

}  // namespace

int CheckNetworkState(CashierCheckTarget& t) {
    WaitCloser closer{t.wait};
    auto check = Export<CheckFn>(t.paymentLibrary, "do_Check");
    if (!check) return 1;
    int flag = 0;
    check("网络", &flag);
    const bool up = flag == 1;
    if (up) {
        WriteLog("网络正常");
        Show(t, "network.png");
    } else {
        WriteLog("外设检查", "网络异常");
        Show(t, "networkno.png");
    }
    if (t.hostMainWindow) platform::ui::PostMessage(t.hostMainWindow, WM_HOST_OPENMODULE, 200, up ? 0 : 1);
    SetFlag(t.networkFlag, up ? 1 : 0);
    platform::SleepMs(t.settleMs);
    return 1;
}

int CheckTerminalState(CashierCheckTarget& t) {
    // Declared first so that it goes last: the dialog closes, then the keep-alive restarts.
    KeepAliveHold keepAlive(t.paymentLibrary, t.siblingProduct, t.settleMs);
    WaitCloser closer{t.wait};
    auto check = Export<CheckFn>(t.paymentLibrary, "do_Check");
    if (!check) {
        WriteLog("获取函数do_check失败，txncore文件找不到。");
        return -1;
    }
    int flag = 0;
    check("TELLIX机", &flag);
    if (flag == 1) {
        Show(t, "pos.png");
        SetFlag(t.terminalFlag, 1);
    } else {
        WriteLog("外设检查", "tellix机不存在");
        Show(t, "posno.png");
        SetFlag(t.terminalFlag, 0);
    }
    return 1;
}

std::string RunCheckBehindWait(platform::ui::Window* owner, const HostContext* ctx, CashierCheckTarget& t,
                               bool network) {
    CWaitfordlg wait(owner);
    std::string picture;  // written by the worker, read once it is joined
    t.programDir = ctx ? ctx->m_strAppDir : std::string();
    t.siblingProduct = ctx && ctx->m_bPayWay[5];
    t.showPicture = [&picture](const std::string& p) { picture = p; };
    t.wait = &wait;
    wait.SetGifPath(t.programDir + "image/checking.gif");
    {
        platform::JoiningThread check([&](const platform::StopFlag&) {
            if (network)
                CheckNetworkState(t);
            else
                CheckTerminalState(t);
        });
        wait.DoModal();
        check.Join();
    }
    t.wait = nullptr;
    t.showPicture = nullptr;
    return picture;
}

int RefreshT0Info(HostContext& host, void* paymentLibrary, const std::string& text) {
    if (!host.m_bT0Enabled || host.m_strTerminal.empty()) return 1;
    auto query = Export<T0QueryFn>(paymentLibrary, "do_T0Query");
    if (!query) return 1;
    char buffer[1025] = {};
    const int rc = query(host.m_strMerchNo.c_str(), host.m_strTerminal.c_str(), text.c_str(), host.m_strUrl.c_str(),
                         buffer);
    buffer[1024] = '\0';  // a core that filled all 1024 characters gets its end here
    const std::string answer = buffer;
    if (rc != 0) {
        WriteLog("T+0相关信息获取失败", answer.c_str());
        return 1;
    }
    const auto t = ParseT0Answer(answer);
    if (!t) {
        // A short or malformed answer would be cut past its end: nothing is taken.
        WriteLog("T+0相关信息获取失败", answer.c_str());
        return 1;
    }
    host.m_bT0Enabled = t->enabled ? 1 : 0;
    StoreT0Figures(*t, host);
    WriteLog("T+0相关信息", answer.c_str());
    return 0;
}

void LoadUrlInfo(const std::string& programDir) {
    clientdb::CClientDb store;
    PageAddressTable().clear();
    if (!store.Open(programDir + "client.db")) return;
    store.GetUrlInfo();
    store.Close();
    for (auto& entry : PageAddressTable()) {
        const auto first = entry.text.find_first_not_of(" \t\r\n");
        const auto last = entry.text.find_last_not_of(" \t\r\n");
        entry.text = first == std::string::npos ? std::string() : entry.text.substr(first, last - first + 1);
    }
}

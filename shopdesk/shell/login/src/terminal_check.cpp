#include "shell/terminal_check.h"

#include "base/daily_log.h"
#include "platform/event.h"
#include "platform/module.h"
#include "shell/shell_globals.h"

namespace {
void* coreExport(const char* name) {
    return g_hTxnCore ? platform::FindExport(g_hTxnCore->handle(), name) : nullptr;
}
}  // namespace

void CheckTerminal() {
    if (g_hTerminalEvent) g_hTerminalEvent->Clear();
    using Business = int (*)(unsigned char*, int);
    if (auto check = reinterpret_cast<Business>(coreExport("checkPosBusiness"))) {
        unsigned char features[3] = {};
        const int answer = check(features, 3);
        if (answer == 99) {
            g_nPosLevel = 0;
            WriteLog("客户端登陆", "pos只支持旧交易:");
        } else if (answer == 1 && (features[1] & 0x02)) {
            g_nPosLevel = 1;
            WriteLog("客户端登陆", "pos支持新交易:");
        } else {
            g_nPosLevel = 2;
            WriteLog("客户端登陆", "没有找到pos");
        }
    } else {
        WriteLog("客户端登陆", "获取函数checkPosBusiness失败");
    }
    if (auto start = reinterpret_cast<int (*)()>(coreExport("StartLitAliv")))
        start();
    else
        WriteLog("启动客户端", "获取函数StartLitAliv失败");
    if (g_hTerminalEvent) g_hTerminalEvent->Set();
}

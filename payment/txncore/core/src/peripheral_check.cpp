#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "base/json_text.h"
#include "core_state.h"
#include "platform/clock.h"
#include "platform/printer.h"
#include "txncore/frontend.h"
#include "txncore/padlink_entries.h"
#include "txncore/session.h"
#include "txncore/status.h"
#include "txncore/terminal.h"

namespace txncore {

namespace {

void Info(const char* text) {
    LogToStore(text, "信息");
}

void CheckPrinter(int* flag) {
    namespace ps = platform::printer_status;
    namespace js = platform::job_status;
    const std::string name = platform::DefaultPrinter();
    if (name.empty()) {
        *flag = 0;
        return;
    }
    const auto state = platform::QueryPrinter(name);
    if (!state) {
        LogToStore("打印机不存在", "警告");
        *flag = 0;
        return;
    }
    Info("打印机存在");
    *flag = 1;
    static const struct {
        std::uint32_t bit;
        const char* text;
    } kPrinterBits[] = {{ps::kPrinting, "正在打印"},
                        {ps::kPaused, "打印暂停中"},
                        {ps::kBusy, "打印机繁忙"},
                        {ps::kWaiting, "打印等待"},
                        {ps::kError, "打印出错"},
                        {ps::kPaperJam, "打印机卡纸"},
                        {ps::kPaperOut, "打印机纸位不正确"},
                        {ps::kPaperProblem, "打印纸出问题"},
                        {ps::kOutputBinFull, "打印输出已满"},
                        {ps::kNotAvailable, "打印机不可用"},
                        {ps::kTonerLow, "打印机粉墨不足"},
                        {ps::kNoToner, "打印机没有粉墨"},
                        {ps::kOutOfMemory, "打印机内存溢出"},
                        {ps::kOffline, "无法连接打印机"},
                        {ps::kDoorOpen, "打印机门开着"}};
    for (const auto& b : kPrinterBits)
        if (state->status & b.bit) Info(b.text);
    static const struct {
        std::uint32_t bit;
        const char* text;
    } kJobBits[] = {{js::kPrinted, "打印成功"},          {js::kDeleted, "取消打印"},
                    {js::kPaused, "打印作业暂停"},       {js::kError, "打印作业出错"},
                    {js::kSpooling, "打印机脱机作业"},   {js::kOffline, "打印机未连接"},
                    {js::kPaperOut, "打印纸位置不正确"}, {js::kBlockedDevq, "打印作业出错"},
                    {js::kRestart, "打印作业重启"},      {js::kComplete, "打印完成"}};
    for (const auto& job : state->jobs) {
        if (job.status & js::kPrinting) {
            Info("正在打印");
            if (job.status & (js::kError | js::kOffline | js::kPaperOut | js::kBlockedDevq)) Info("打印出错");
        }
        for (const auto& b : kJobBits)
            if (job.status & b.bit) Info(b.text);
    }
    if (state->jobs.empty()) Info("打印结束");
}

}  // namespace

int CheckNetOnce() {
    LogToStore("Cheak_Net", "information");
    Json::Value request(Json::objectValue);
    request["AppHead"] = RequestHead("10000");
    request["Trantype"] = "20000";
    request["TranData"] = "01";
    LogToStore("Heartbeat package send ", "information");
    // The heartbeat has checks of its own and no echoed head.
    const FrontEndExchange x = ExchangeWithFrontEnd(GetFrontEndUrl(), request, 30, {false, false});
    LogToStore("Heartbeat package over", "information");
    if (x.postResult != kPostOk) return -2;
    if (x.status == ExchangeStatus::NotJson) return -3;
    if (JsonMemberText(x.reply, "Trantype") != "20001") return -4;
    if (JsonMemberText(x.reply, "TranData") != "00") return -5;
    return 1;
}

int DoCheck(const char* kind, int* flag) {
    int dummy = 0;
    if (!flag) flag = &dummy;
    LogToStore("Cheak the Peripheral devices", "information");
    if (!kind || !*kind) {
        LogToStore("检测字段种类", "information");
        return -1;
    }
    const std::string k = kind;
    const PadlinkEntries& p = Padlink();
    if (k == "打印机") {
        LogToStore("检测打印机", "information");
        CheckPrinter(flag);
    } else if (k == "TELLIX机") {
        LogToStore("检测tellix机", "information");
        std::lock_guard<std::recursive_mutex> g(TerminalPortLock());
        if (p.GetTerInf && p.exitcomport) {
            TermIdentity id{};
            const int r = p.GetTerInf(&id);
            if (r == 1 || r == 2) p.exitcomport();
        }
        if (!p.findport) return -10;
        (void)p.findport(0, flag);
        if (p.exitcomport) p.exitcomport();
        // The keep-alive thread answers the terminal on that port: it gets it back.
        if (KeepAliveRunning() && p.findcomport) (void)p.findcomport();
    } else if (k == "拨号机具") {
        LogToStore("检测拨号机具", "information");
        if (!p.findport) return -10;
        (void)p.findport(1, flag);
        if (*flag && p.exitcomport_dpos) p.exitcomport_dpos();
    } else if (k == "网络") {
        *flag = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt) platform::SleepMs(300);
            if (CheckNetOnce() == 1) {
                *flag = 1;
                break;
            }
        }
    } else {
        return -1;
    }
    return 0;
}

}  // namespace txncore

// The dial-up terminal's sale and void and the 晴收银 trade: the front end
// permits, the terminal runs the whole card trade itself, the front end is
// told. These flows claim the port and find their terminal themselves.
#include <cstdio>

#include "control/tellix_ctrl.h"

namespace brisko {

namespace {

constexpr std::uint32_t kDialPortWaitMs = 10000;
constexpr int kShownSeconds = 60;
constexpr int kApproved = 100, kRefused = -1, kStopped = -2, kNoTerminal = -3, kTerminalError = -4;
const char* const kNoTerminalText = "T25 没有找到机具或机具没有签到";

}  // namespace

// 1 found (and of the dial-up model when asked), kNoTerminal, or kTerminalError for another model.
int CtellixCtrl::dialTerminalStep(bool qsy, const char* lockFailText, std::uint32_t foundPauseMs) {
    SetStatusText("请求串口资源中...");
    if (!takeWorkerLink() || CoorPort_Req(kDialPortWaitMs) != 0) {
        log("请求串口资源失败", "警告");
        SetStatusText(lockFailText);
        return kNoTerminal;
    }
    if (qsy ? term.FindQsyTerminalPort() == 0 : term.findcomport_dpos() == 0) return kNoTerminal;
    if (!qsy && term.postype / 100 != 10) return kTerminalError;
    if (foundPauseMs && !pause(foundPauseMs)) return kNoTerminal;
    MarkPortTaken();
    return 1;
}

namespace {

void ShowRefusalOnDialTerminal(TerminalLink& term, const char* message) {
    if (term.DialLink == 0) (void)term.DialShowTextCom(kShownSeconds, "交易失败", message, "", "");
    else if (term.DialLink == 1) (void)term.DialShowTextUsb(kShownSeconds, "交易失败", message, "", "");
}

}  // namespace

void CtellixCtrl::doconsume_dpos() {
    char status[64];
    switch (workstep.load()) {
        case 0: {
            const int r = dialTerminalStep(false, "T46 请求串口资源失败  ", 0);
            workstep = r == 1 ? 1 : r;
            return;
        }
        case 1: {
            codec::TraceText("向前置请求交易");
            const int r = bank.sale_dpos();
            if (r == 0) {
                codec::TraceText("前置请求成功");
                workstep = 3;
            } else if (r == -1) {
                codec::TraceText("前置请求拒绝");
                workstep = kRefused;
            } else if (r == -4) {
                codec::TraceText("返回-4");
                workstep = kTerminalError;
            } else {
                codec::TraceText("返回-2");
                workstep = kStopped;
            }
            return;
        }
        case 3: {
            SetStatusText("机具开始交易");
            if (!pause(500)) return;
            if (term.DialLink == 0) {
                codec::TraceText("com通讯模式sendbeep_com_dpos2");
                term.DialBeepCom2(1);
            } else if (term.DialLink == 1) {
                codec::TraceText("动态链接库模式sendbeep_dpos");
                term.DialTerminalBeep(1);
            }
            if (!pause(1000)) return;
            int r = -1;
            if (term.DialLink == 0) r = term.sendtranscmd_com_dpos();
            else if (term.DialLink == 1) r = term.sendtranscmd_dpos();
            else codec::TraceText("default-1");
            if (r == 0 || r == -2) {
                codec::TraceText(r == 0 ? "交易成功并成功打印" : "交易失败,银联错误");
                SetStatusText("交易结果上传中");
                (void)bank.NotifyDialTradeResult();
                workstep = r == 0 ? kApproved : kStopped;
            } else if (r == -1) {
                // A cancel is not told to the front end.
                codec::TraceText("交易失败，用户取消刷卡");
                workstep = kStopped;
            } else if (r == -4) {
                codec::TraceText("检查异常");
                workstep = kTerminalError;
            } else {
                codec::TraceText("workstep=-2");
                workstep = kStopped;
            }
            return;
        }
        case kApproved:
            SetStatusText("交易成功");
            term.TradeSucceeded = 1;
            break;
        case kRefused:
            std::snprintf(status, sizeof status, "交易失败：%s", trade.ReplyMessage);
            SetStatusText(status);
            ShowRefusalOnDialTerminal(term, trade.ReplyMessage);
            (void)pause(1000);
            break;
        case kStopped:
            codec::TraceText("机具出错处理");
            SetStatusText("交易终止");
            (void)pause(1000);
            break;
        case kNoTerminal:
            codec::TraceText("没有找到机具");
            SetStatusText(kNoTerminalText);
            (void)pause(1000);
            break;
        case kTerminalError:
            codec::TraceText("机具提示错误退出");
            (void)pause(1000);
            break;
        default:
            codec::TraceText("m_exit=true");
            break;
    }
    trade.m_exit = 1;
}

void CtellixCtrl::dovoid_dpos() {
    char status[64];
    switch (workstep.load()) {
        case 0: {
            const int r = dialTerminalStep(false, "T46 请求串口资源失败", 1000);
            workstep = r == 1 ? 2 : kNoTerminal;
            return;
        }
        case 2: {
            SetStatusText("发送交易撤销请求");
            const int r = bank.sale_dpos();
            workstep = r == 0 ? 3 : r == -4 ? kTerminalError : kRefused;
            return;
        }
        case 3: {
            SetStatusText("机具交易撤销开始");
            if (!pause(500)) return;
            if (term.DialLink == 0) term.DialBeepCom(1);
            else if (term.DialLink == 1) term.DialTerminalBeep(1);
            if (!pause(1000)) return;
            int r = -1;
            if (term.DialLink == 0) r = term.DialVoidTradeCom();
            else if (term.DialLink == 1) r = term.DialVoidTradeUsb();
            workstep = r == 0 ? kApproved : kStopped;
            return;
        }
        case kApproved:
            (void)bank.NotifyDialTradeResult();
            SetStatusText("交易撤销成功");
            term.TradeSucceeded = 1;
            break;
        case kRefused:
            std::snprintf(status, sizeof status, "交易失败：%s", trade.ReplyMessage);
            SetStatusText(status);
            ShowRefusalOnDialTerminal(term, trade.ReplyMessage);
            (void)pause(2000);
            break;
        case kStopped:
            (void)bank.NotifyDialTradeResult();
            SetStatusText("T24 撤销交易终止");
            (void)pause(2000);
            break;
        case kNoTerminal:
            SetStatusText(kNoTerminalText);
            (void)pause(3000);
            break;
        case kTerminalError:
            (void)pause(2000);
            break;
        default:
            break;
    }
    trade.m_exit = 1;
}

void CtellixCtrl::doconsume_Qsy() {
    switch (workstep.load()) {
        case 0: {
            const int r = dialTerminalStep(true, "T46 请求串口资源失败", 0);
            workstep = r == 1 ? 3 : kNoTerminal;
            return;
        }
        case 3: {
            SetStatusText("机具开始交易");
            const int r = term.sendtranscmd_com_dpos();
            if (r == 0) {
                if (bank.UploadQsyTrade() == 1) {
                    workstep = kApproved;
                } else {
                    SetStatusText("T26 前置登记失败");
                    workstep = kStopped;
                }
            } else if (r == -2) {
                (void)bank.UploadQsyTrade();
                SetStatusText("T27 银联返回交易失败");
                workstep = kStopped;
            } else {
                workstep = r == -4 ? kTerminalError : kStopped;
            }
            return;
        }
        case kApproved:
            SetStatusText("交易成功");
            (void)pause(2000);
            term.TradeSucceeded = 1;
            break;
        case kStopped:
        case kTerminalError:
            (void)pause(1000);
            break;
        case kNoTerminal:
            SetStatusText("T25 没有找到机具或机具没有签到  ");
            break;
        default:
            break;
    }
    trade.m_exit = 1;
}

}  // namespace brisko

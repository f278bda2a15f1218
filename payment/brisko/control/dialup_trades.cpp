// The dial-up terminal's sale and void and the 晴收银 trade: the front end
// permits, the terminal runs the whole card trade itself, the front end is
// told. These flows claim the port and find their terminal themselves.
#include <cstddef>
#include <cstdio>
#include <functional>

#include "control/tellix_ctrl.h"

namespace brisko {

namespace {

constexpr std::uint32_t kDialPortWaitMs = 10000;
constexpr int kShownSeconds = 60;
constexpr int kApproved = 100, kRefused = -1, kStopped = -2, kNoTerminal = -3, kTerminalError = -4, kHeldOrder = -5;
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

// Nothing on this road asks what became of a terminal trade: an order whose
// trade may have reached the bank without a readable result stays held, and
// is refused before anything is sent for it again, so that no card is charged
// twice for it. A trade that never got that far (cancelled on the terminal,
// no library) leaves its order free.
void CtellixCtrl::settleTerminalTrade(int r) {
    if (r == 0)
        holdUntilReported();
    else if (!DialOutcomeUnknown(term.dialEnd))
        releaseOrder();
}

namespace {

// A result, its debug trace and the next step.
struct Outcome {
    int result;
    const char* trace;
    int next;
};

template <std::size_t N>
int NextStep(const Outcome (&table)[N], int r, const Outcome& other) {
    const Outcome* o = &other;
    for (const Outcome& t : table)
        if (t.result == r) o = &t;
    codec::TraceText(o->trace);
    return o->next;
}

struct DialCommands {
    void (TerminalLink::*beepCom)(int);
    int (TerminalLink::*com)();
    int (TerminalLink::*usb)();
    const char* comTrace;
    const char* usbTrace;
    const char* noLinkTrace;
};

// Pause, one beep, pause, then the trade on the terminal by its link (-1 on
// none), beforeTrade run just before it goes; false when the trade stopped meanwhile.
bool RunOnDialTerminal(TerminalLink& term, const DialCommands& c, const std::function<void()>& beforeTrade, int& r) {
    if (!term.Pause(500)) return false;
    if (term.DialLink == 0) {
        if (c.comTrace) codec::TraceText(c.comTrace);
        (term.*c.beepCom)(1);
    } else if (term.DialLink == 1) {
        if (c.usbTrace) codec::TraceText(c.usbTrace);
        term.DialTerminalBeep(1);
    }
    if (!term.Pause(1000)) return false;
    r = -1;
    term.dialEnd = DialEnd::NotSent;
    if (term.DialLink == 0 || term.DialLink == 1) beforeTrade();
    if (term.DialLink == 0) r = (term.*c.com)();
    else if (term.DialLink == 1) r = (term.*c.usb)();
    else if (c.noLinkTrace) codec::TraceText(c.noLinkTrace);
    return true;
}

// The front end's refusal on the control's status line and on the terminal.
void ShowDialRefusal(CtellixCtrl& c) {
    TerminalLink& term = c.term;
    const char* message = c.trade.ReplyMessage;
    char status[64];
    std::snprintf(status, sizeof status, "交易失败：%s", message);
    c.SetStatusText(status);
    if (term.DialLink == 0) (void)term.DialShowTextCom(kShownSeconds, "交易失败", message, "", "");
    else if (term.DialLink == 1) (void)term.DialShowTextUsb(kShownSeconds, "交易失败", message, "", "");
}

}  // namespace

void CtellixCtrl::doconsume_dpos() {
    switch (workstep.load()) {
        case 0: {
            if (refuseHeldOrder()) {
                workstep = kHeldOrder;
                return;
            }
            const int r = dialTerminalStep(false, "T46 请求串口资源失败  ", 0);
            workstep = r == 1 ? 1 : r;
            return;
        }
        case 1: {
            codec::TraceText("向前置请求交易");
            static const Outcome kPermission[] = {
                {0, "前置请求成功", 3}, {-1, "前置请求拒绝", kRefused}, {-4, "返回-4", kTerminalError}};
            workstep = NextStep(kPermission, bank.sale_dpos(), {0, "返回-2", kStopped});
            return;
        }
        case 3: {
            SetStatusText("机具开始交易");
            static const DialCommands kSale{&TerminalLink::DialBeepCom2,     &TerminalLink::sendtranscmd_com_dpos,
                                            &TerminalLink::sendtranscmd_dpos, "com通讯模式sendbeep_com_dpos2",
                                            "动态链接库模式sendbeep_dpos",    "default-1"};
            int r;
            if (!RunOnDialTerminal(term, kSale, [this] { holdOrder(); }, r)) return;
            settleTerminalTrade(r);
            // A cancel or a check error is not told to the front end.
            static const Outcome kTrade[] = {{0, "交易成功并成功打印", kApproved},
                                             {-2, "交易失败,银联错误", kStopped},
                                             {-1, "交易失败，用户取消刷卡", kStopped},
                                             {-4, "检查异常", kTerminalError}};
            if (r == 0 || r == -2) {
                SetStatusText("交易结果上传中");
                (void)bank.NotifyDialTradeResult();
            }
            workstep = NextStep(kTrade, r, {0, "workstep=-2", kStopped});
            return;
        }
        case kApproved:
            SetStatusText("交易成功");
            term.TradeSucceeded = 1;
            break;
        case kRefused:
            ShowDialRefusal(*this);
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
    switch (workstep.load()) {
        case 0: {
            if (refuseHeldOrder()) {
                workstep = kHeldOrder;
                return;
            }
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
            static const DialCommands kVoid{&TerminalLink::DialBeepCom,      &TerminalLink::DialVoidTradeCom,
                                            &TerminalLink::DialVoidTradeUsb, nullptr,
                                            nullptr,                         nullptr};
            int r;
            if (!RunOnDialTerminal(term, kVoid, [this] { holdOrder(); }, r)) return;
            settleTerminalTrade(r);
            workstep = r == 0 ? kApproved : kStopped;
            return;
        }
        case kApproved:
            (void)bank.NotifyDialTradeResult();
            SetStatusText("交易撤销成功");
            term.TradeSucceeded = 1;
            break;
        case kRefused:
            ShowDialRefusal(*this);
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
            if (refuseHeldOrder()) {
                workstep = kHeldOrder;
                return;
            }
            const int r = dialTerminalStep(true, "T46 请求串口资源失败", 0);
            workstep = r == 1 ? 3 : kNoTerminal;
            return;
        }
        case 3: {
            SetStatusText("机具开始交易");
            holdOrder();
            const int r = term.sendtranscmd_com_dpos();
            settleTerminalTrade(r);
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

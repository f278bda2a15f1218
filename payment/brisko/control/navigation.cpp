// The result for the page: the navigation with its 15-second window, and the
// terminal-identification trade whose only result is its query.
#include <cstring>

#include "control/tellix_ctrl.h"
#include "platform/clock.h"

namespace brisko {

namespace {
constexpr std::uint64_t kNavigateWindowMs = 15000;
}

std::string CtellixCtrl::CallBackUrlNow() const {
    std::lock_guard<std::mutex> l(textLock_);
    return CallBackUrl;
}

void CtellixCtrl::NavigateToResult(const std::string& url) {
    const std::uint64_t now = tickSource ? tickSource() : platform::TickCount64();
    if (NavigatePending) {
        if (NavigateWindowOpen) {
            NavigateNow = now;
            NavigateWindowOpen = NavigateNow < NavigateDeadline;
        } else {
            NavigatePending = false;
        }
        return;
    }
    NavigatePending = true;
    NavigateNow = now;
    NavigateDeadline = NavigateNow + kNavigateWindowMs;
    NavigateWindowOpen = true;
    if (!url.empty() && Browser && site_.navigate) {
        // The address carries the card number of a card read: it is not logged.
        log("页面跳转", "信息");
        site_.navigate(url, kNavigateNoCache);
    }
}

void CtellixCtrl::doterminalauth() {
    switch (workstep) {
        case 0:
            SetStatusText("请求串口资源中...");
            if (!takeWorkerLink() || CoorPort_Req(10000) != 0) {
                log("请求串口资源失败", "警告");
                SetStatusText("T46 请求串口资源失败");
                workstep = -3;
            }
            if (term.findcomport_dpos() == 1) {
                MarkPortTaken();
                term.CloseTerminalPort();
                workstep = 1;
            } else {
                workstep = -1;
            }
            break;
        case 1: {
            codec::TraceText("开始获取机具信息");
            // Slots 0 and 1 of the dial-up record: the terminal's merchant and terminal numbers.
            auto slotText = [this](int i) {
                return std::string(term.dial.slot(i), strnlen(term.dial.slot(i), DialTradeRecord::width(i)));
            };
            PosIdentityQuery = "merch=" + slotText(0) + "&term=" + slotText(1);
            {
                std::lock_guard<std::mutex> l(textLock_);
                CallBackUrl += "result=success&" + PosIdentityQuery;
            }
            log("获取银联商户号终端号成功", "信息");
            term.TradeSucceeded = 1;
            trade.m_exit = 1;
            break;
        }
        case -1: {
            std::lock_guard<std::mutex> l(textLock_);
            CallBackUrl += "result=fail";
            term.TradeSucceeded = 0;
            trade.m_exit = 1;
            break;
        }
        default:
            break;
    }
}

}  // namespace brisko

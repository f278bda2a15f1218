// The logistics host's recharge of a member card, with cash (300) or from a
// bank card (301): its sign-ons before the trade, then member card, member
// PIN, bank card, bank PIN, the host and the voucher, one step per call.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "control/tellix_ctrl.h"
#include "ctrl_text.h"

namespace brisko {

namespace {

// Ter_information row of the card reads' key tag on this road.
constexpr const char* kLogisticsTagParam = "LogisticsTrackKey";
constexpr const char* kLogisticsTagDefault = "TK00000000";
// Ter_information row of each attempt's wait for the host's reply (ms).
constexpr const char* kLogisticsWaitParam = "LogisticsWaitMs";
constexpr const char* kLogisticsWaitDefault = "30000";

constexpr const char* kSwipeCancel = "T06 用户取消刷卡，停止交易 ";
constexpr const char* kPinCancel = "T09 用户取消输入密码，停止交易";
constexpr const char* kPinRetry = "T11 输入失败，请重输 ";
constexpr int kFailed = 6;
constexpr int kCancelled = 7;

}  // namespace

bool CtellixCtrl::logisticsSignOn() {
    prepaid.ReconnectHost = ip;
    prepaid.ReconnectPort = Port;
    const int wait = std::atoi(ReadTerParamOr(kLogisticsWaitParam, kLogisticsWaitDefault).c_str());
    prepaid.LogisticsWaitMs = wait > 0 ? wait : std::atoi(kLogisticsWaitDefault);
    (void)prepaid.SignInLogisticsAndCard(SignInDay);
    if (prepaid.Logistics_sign() != 1) {
        codec::TraceText("签到出错");
        return false;
    }
    return true;
}

void CtellixCtrl::LogisticsTop() {
    const int mode = trade.PosMode;
    const bool enc = term.EncryptMode == 1;
    auto next = [this](int r, int done) { workstep = r == 1 ? done : r == -1 ? kCancelled : kFailed; };
    switch (workstep.load()) {
        case 0:
            codec::TraceText("第一步，刷商户储值卡");
            if (mode == 2 || mode == 3) {
                workstep = 1;
                break;
            }
            next(prepaidCard(8, &TerminalLink::TerminalCardSwipe, "请刷会员卡", kSwipeCancel, 0,
                             kLogisticsTagParam, kLogisticsTagDefault),
                 mode == 1 ? 2 : 1);
            break;
        case 1:
            codec::TraceText("第二步，商户储值卡输密");
            if (mode == 3) {
                codec::TraceText("无密");
                workstep = 2;
                break;
            }
            next(prepaidPin(enc ? &TerminalLink::sendgetpin_Enc_new : &TerminalLink::TerminalGetPin,
                            "请输入会员卡密码", kPinCancel, kPinRetry, 0),
                 2);
            break;
        case 2:
            codec::TraceText("第三步，刷银行卡");
            if (LogisticsMode == 0) {
                codec::TraceText("现金充值，跳过银行卡刷卡");
                workstep = 4;
                break;
            }
            next(prepaidCard(8, &TerminalLink::TerminalCardSwipeDes, "请银行卡刷卡", kSwipeCancel, 0,
                             kLogisticsTagParam, kLogisticsTagDefault),
                 3);
            break;
        case 3:
            codec::TraceText("第四步，输银行卡密码");
            next(prepaidPin(enc ? &TerminalLink::TerminalGetPinEncNewUnionPay
                                : &TerminalLink::TerminalGetPinUnionPay,
                            "请输入银行卡密码", kPinCancel, kPinRetry, 0),
                 4);
            break;
        case 4: {
            const int r = prepaidHostCall("正在交易，请稍等",
                                          [this] { return prepaid.LogisticsRechargeRequest(LogisticsMode); });
            if (r == 0) {
                SetStatusText("交易成功，正在打印");
                workstep = 5;
                break;
            }
            if (r > 0) {
                prepaidFailure(r, "交易失败", nullptr, "     ", "   ");
                workstep = kCancelled;
            } else {
                prepaidFailure(r, "交易失败", "交易失败：%s", "     ", "    ");
                workstep = kFailed;
            }
            break;
        }
        case 5:
            logisticsPrintStep();
            break;
        default:
            trade.m_exit = 1;
            break;
    }
}

void CtellixCtrl::logisticsPrintStep() {
    if (!pause(1000)) return;
    char expiry[5] = {};
    ExpiryFromTrack2(trade.Track2Data, expiry);
    std::string order = term.OrderNo;
    if (LogisticsMode == 0) {
        prepaid.CardNumberText = "0000000000000000";
        order.clear();
    }
    codec::TraceText("选择打印方式");
    (void)prepaidPrintOutcome(prepaidVoucher(expiry, order.c_str(), nullptr), 6);
    (void)pause(500);
    term.TerminalIdleScreen();
    trade.m_exit = 1;
}

}  // namespace brisko

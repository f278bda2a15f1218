// The merchant prepaid card's flows: purchase, recharge and points purchase,
// void, reprint, query, balance, activation and the password's change and
// reset. Each call runs the step workstep names and leaves the next one there.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "control/tellix_ctrl.h"
#include "ctrl_text.h"
#include "hostlink/resp_code.h"

namespace brisko {

namespace {

constexpr int kAttempts = 3;
constexpr int kShownSeconds = 60;
constexpr int kBalanceSeconds = 30;
constexpr const char* kFiveBlanks = "     ";

using CardRead = int (TerminalLink::*)(int, std::int64_t, const char*);

// The card command's trade kind of a purchase-family type.
int SaleKind(int type) {
    switch (type) {
        case 105:
            return 8;
        case 106:
            return 9;
        case 107:
        case 113:
            return 10;
        case 108:
        case 114:
            return 11;
        default:
            return 3;
    }
}

// The dispatch rows: the flow, IC or magnetic, StoredValueKind (-1 left as
// it is) and the Log rows of the full-encryption flow and of the plain one.
enum class Flow { Sale, Void, Reprint, Query, Balance, Activate, Change, Reset };
struct PrepaidRow {
    int type;
    Flow flow;
    bool ic;
    int kind;
    const char* enc;
    const char* plain;
};

const PrepaidRow kRows[] = {
    {100, Flow::Sale, false, 0, "商户储值卡全加密消费", "商户储值卡非全加密消费"},
    {101, Flow::Void, false, 0, "商户储值卡全加密消费撤销", "商户储值卡消费撤销"},
    {102, Flow::Reprint, false, -1, "商户储值卡重打印", "商户储值卡重打印"},
    {103, Flow::Balance, false, -1, "商户储值卡全加密余额查询", "商户储值卡非全加密余额查询"},
    {104, Flow::Activate, false, -1, "商户储值卡全加密激活", "商户储值卡非全加密激活"},
    {105, Flow::Sale, false, 2, "商户储值卡全加密金额充值", "商户储值卡非全加密金额充值"},
    {106, Flow::Sale, false, 3, "商户储值卡全加密积分充值", "商户储值卡非全加密积分充值"},
    {107, Flow::Sale, false, 1, "商户储值卡全加密私有积分帐户消费", "商户储值卡非全加密私有积分帐户消费"},
    {108, Flow::Sale, false, 1, "商户储值卡全加密通用积分消费", "商户储值卡非全加密通用积分消费"},
    {109, Flow::Void, false, 1, "商户储值卡全加密积分消费撤销", "商户储值卡积分消费撤销"},
    {110, Flow::Query, false, -1, "商户储值卡查询", "商户储值卡查询"},
    {112, Flow::Sale, true, 0, "商户储值卡全加密IC消费", "商户储值卡非全加密IC消费"},
    {113, Flow::Sale, true, 1, "商户储值卡IC全加密积分消费", "商户储值卡IC非全加密积分消费"},
    {114, Flow::Sale, true, 1, "商户储值卡IC全加密岑越积分消费", "商户储值卡IC非全加密岑越积分消费"},
    {115, Flow::Balance, true, 0, "商户储值卡IC全加密余额查询", "商户储值卡IC非全加密余额查询"},
    {116, Flow::Reset, false, 0, "商户储值卡全加密重置密码", "商户储值卡重置密码"},
    {117, Flow::Reset, true, 0, "商户储值卡IC卡全加密重置密码", "商户储值卡IC卡重置密码"},
    {202, Flow::Change, true, -1, "商户储值卡IC全加密改密", "商户储值卡IC非全加密改密"},
    {203, Flow::Change, false, -1, "商户储值卡全加密改密", "商户储值卡非全加密改密"},
};

}  // namespace

bool CtellixCtrl::runPrepaidPass(int type) {
    if (type == 300 || type == 301) {
        LogisticsMode = type == 300 ? 0 : 1;
        LogisticsTop();
        return true;
    }
    const PrepaidRow* row = nullptr;
    for (const PrepaidRow& r : kRows)
        if (r.type == type) row = &r;
    if (!row) return false;
    const bool enc = term.EncryptMode == 1;
    if (row->kind >= 0) StoredValueKind = row->kind;
    if (workstep == 0) log(enc ? row->enc : row->plain, "信息");
    prepaid.TradeType = type;
    prepaid.OrigOrderNo = Wide(OrigOrderNo);
    prepaid.OrigTraceNo = Wide(OrigTraceNo);
    switch (row->flow) {
        case Flow::Sale:
            doeconsume(row->ic, enc);
            break;
        case Flow::Void:
            doeunsale(enc);
            break;
        case Flow::Reprint:
            doereprint();
            break;
        case Flow::Query:
            doequery();
            break;
        case Flow::Balance:
        case Flow::Activate:
            doebalance(row->ic, enc, row->flow == Flow::Activate);
            break;
        case Flow::Change:
        case Flow::Reset:
            doechangepwd(row->ic, enc, row->flow == Flow::Reset);
            break;
    }
    return true;
}

// The day's prepaid sign-on: 1 signed on, else the result to explain.
int CtellixCtrl::prepaidSignOn() {
    log("商户储值卡签到", "信息");
    const int r = prepaid.Integrate_sign();
    if (r == 1) {
        SetStatusText("签到成功");
        log("商户储值卡签到成功", "信息");
    }
    return r;
}

int CtellixCtrl::prepaidCard(int kind, CardRead read, const char* prompt, const char* cancelText,
                             std::uint32_t pauseMs, const char* tagParam, const char* tagDefault) {
    SetStatusText(prompt);
    char tag[11];
    term.ReadTag(tagParam, tagDefault, tag);
    for (int attempt = 0; attempt < kAttempts && trade.m_exit == 0 && !closed_; ++attempt) {
        term.TerminalBeep(1);
        const int r = (term.*read)(kind, trade.Amount, tag);
        if (pauseMs) (void)pause(pauseMs);
        if (r == 1) return 1;
        if (r == -1) {
            SetStatusText(cancelText);
            return -1;
        }
        SetStatusText("T07 刷卡失败，请重刷");
    }
    SetStatusText("T08 刷卡无效交易失败");
    return 0;
}

int CtellixCtrl::prepaidPin(int (TerminalLink::*entry)(), const char* prompt, const char* cancelText,
                            const char* retryText, std::uint32_t pauseMs) {
    SetStatusText(prompt);
    for (int attempt = 0; attempt < kAttempts && trade.m_exit == 0 && !closed_; ++attempt) {
        term.TerminalBeep(1);
        const int r = (term.*entry)();
        if (pauseMs) (void)pause(pauseMs);
        if (r == 1) return 1;
        if (r == -1) {
            SetStatusText(cancelText);
            return -1;
        }
        SetStatusText(retryText);
    }
    SetStatusText("T10 密码无效交易失败");
    return 0;
}

// The terminal's and the status line's texts of a failed request.
void CtellixCtrl::prepaidFailure(int r, const char* title, const char* errorFormat, const char* line3,
                                 const char* line4) {
    if (errorFormat && r == -2) {
        (void)term.TerminalShowText(kShownSeconds, title, "银行没有返回信息", line3, line4);
        SetStatusText("T28 银行没有返回信息");
        return;
    }
    if (errorFormat && r == -1) {
        char status[128];
        std::snprintf(status, sizeof status, errorFormat, trade.ReplyMessage);
        (void)term.TerminalShowText(kShownSeconds, title, trade.ReplyMessage, line3, line4);
        SetStatusText(status);
        return;
    }
    codec::WideString longText, shortText;
    (void)getactionbyrespcode(r, longText, shortText);
    const std::string text = Gbk(shortText);
    (void)term.TerminalShowText(kShownSeconds, title, text.c_str(), line3, line4);
    SetStatusText(text.c_str());
}

void CtellixCtrl::showBalances() {
    char lines[3][96];
    const std::string* values[3] = {&prepaid.BalanceText, &prepaid.PointsText, &prepaid.MakerPointsText};
    const char* formats[3] = {"余额:%s", "积分:%s", "岑越积分:%s"};
    for (int i = 0; i < 3; ++i) {
        if (values[i]->empty())
            std::snprintf(lines[i], sizeof lines[i], "%s", kFiveBlanks);
        else
            std::snprintf(lines[i], sizeof lines[i], formats[i], values[i]->c_str());
    }
    (void)term.TerminalShowText(kBalanceSeconds, lines[0], lines[1], lines[2], "");
}

// The voucher by postype, from the members the host's reply filled; the
// trade counts as succeeded whatever the printer answers. The command's result.
int CtellixCtrl::prepaidVoucher(const char* expiry, const char* order, const char* extra) {
    const std::string merchant = Gbk(trade.Account).substr(0, 63);
    char card[64] = {};
    std::memcpy(card, prepaid.CardNumberText.data(),
                std::min(prepaid.CardNumberText.size(), sizeof card - 1));
    char amount[24] = {};
    codec::Int64ToDigits(trade.Amount, amount, 12);
    const std::string header = Gbk(PrintHeader);
    const char* time = prepaid.ReplyTradeTime.c_str();
    const char* refer = prepaid.ReplyReferenceNo.c_str();
    const char* traceNo = prepaid.ReplyTraceNo.c_str();
    const int pos = term.postype;
    int r;
    if (pos == 1) {
        r = term.sendprint(99, merchant.c_str(), "01", card, expiry, time, order, refer, traceNo, amount, 0,
                           header.c_str());
    } else if (pos <= 2) {
        r = term.sendprint2(99, merchant.c_str(), "01", card, expiry, time, order, refer, traceNo, amount,
                            nullptr);
    } else {
        const int layout1 = pos == 3 ? 1 : PrintWay / 10000,
                  layout2 = pos == 3 ? 0 : (PrintWay % 10000) / 100;
        r = term.TerminalPrintTemplate(99, merchant.c_str(), "01", card, expiry, time, order, refer, traceNo,
                                       amount, extra, layout1, layout2);
    }
    WipeSecret(card, sizeof card);
    term.TradeSucceeded = 1;
    return r;
}

// The status line of a print result; a printed or failed voucher goes back
// to the idle screen. The print-result text the host is told.
const char* CtellixCtrl::prepaidPrintOutcome(int r, int doneStep) {
    switch (r) {
        case 1:
        case 0:
            SetStatusText(r == 1 ? "打印成功" : "T21 打印失败");
            term.TerminalIdleScreen();
            (void)pause(1000);
            workstep = doneStep;
            return r == 1 ? "print success" : "print fail";
        case -3:
            SetStatusText("T20 取消打印，打印失败");
            workstep = doneStep;
            return "print cancel";
        case -1:
            // Not printed again: the trade ends after the pause.
            SetStatusText("T18 打印机缺纸，打印失败");
            (void)pause(15000);
            return "no paper";
        default:
            SetStatusText("T19 打印机故障，打印失败");
            workstep = doneStep;
            return "printer fault";
    }
}

// The voucher of the trade the host approved (reprint: of the queried one);
// the print result is told to the host and the trade ends here whatever it was.
void CtellixCtrl::prepaidPrintStep(bool reprint, std::uint32_t afterMs) {
    if (!pause(1000)) return;
    char expiry[5] = {};
    if (!reprint) ExpiryFromTrack2(trade.Track2Data, expiry);
    // The templates get the queried trade's processing code and field 57 on a reprint.
    const char* extra = nullptr;
    if (reprint) {
        term.voucher.TradeType = prepaid.OrigProcessingCode;
        extra = prepaid.ReplyField57Text.c_str();
    }
    const int r = prepaidVoucher(expiry, term.OrderNo.c_str(), extra);
    (void)prepaid.printresult(prepaidPrintOutcome(r, 4));
    (void)pause(afterMs);
    showBalances();
    trade.m_exit = 1;
}

// Step 0 of the card flows: the card read, none for a keyed number; then the
// PIN, or the host when the mode asks none.
void CtellixCtrl::prepaidCardStep(int kind, CardRead read, const char* cancelText) {
    const int mode = trade.PosMode;
    if (mode == 2 || mode == 3) {
        workstep = 1;
        return;
    }
    const int r = prepaidCard(kind, read, "请刷卡", cancelText, 0);
    workstep = r == 1 ? (mode == 1 ? 2 : 1) : r == -1 ? 7 : 4;
}

// Step 1: the PIN unless the mode asks none.
void CtellixCtrl::prepaidPinStep(bool enc, std::uint32_t pauseMs) {
    if (trade.PosMode == 3) {
        workstep = 2;
        return;
    }
    const int r =
        prepaidPin(enc ? &TerminalLink::sendgetpin_Enc_new : &TerminalLink::TerminalGetPin, "请输入密码",
                   "T09 用户取消输入密码，停止交易", "T11 输入失败，请重输 ", pauseMs);
    workstep = r == 1 ? 2 : r == -1 ? 7 : 4;
}

// The request with the busy text shown and the response text cleared; one beep after it.
int CtellixCtrl::prepaidHostCall(const char* busyText, const std::function<int()>& request) {
    SetStatusText(busyText);
    std::memset(trade.ReplyMessage, 0, sizeof trade.ReplyMessage);
    const int r = request();
    term.TerminalBeep(1);
    return r;
}

// The order's hold after its request: a readable answer, or a request that
// never went, leaves nothing unknown.
void CtellixCtrl::settlePrepaidRequest(int r) {
    if (r == 0)
        holdUntilReported();
    else if (r > 0 || !prepaid.RequestSent())
        releaseOrder();
}

// A sale has no lookup on this road: the order is held from just before its
// request goes until the page has its result, and a held order is refused
// before the card is read, so that no card is charged twice for it.
void CtellixCtrl::doeconsume(bool ic, bool enc) {
    switch (workstep.load()) {
        case 0:
            if (refuseHeldOrder()) {
                workstep = 5;
                break;
            }
            prepaidCardStep(SaleKind(TradeType),
                            ic ? &TerminalLink::TerminalReadIcTrack : &TerminalLink::TerminalCardSwipe,
                            !ic && !enc ? "T06 用户取消刷卡，停止交易 " : "T06 用户取消刷卡，停止交易");
            break;
        case 1:
            prepaidPinStep(enc, enc && !ic ? 1000 : 0);
            break;
        case 2: {
            holdOrder();
            const int r = prepaidHostCall("正在交易，请稍等",
                                          [&] { return prepaid.HostSale(StoredValueKind, enc ? 1 : 0); });
            settlePrepaidRequest(r);
            if (r == 0) {
                SetStatusText("交易成功，正在打印");
                workstep = 3;
                break;
            }
            prepaidFailure(r, "交易失败", "交易失败：%s");
            workstep = r == -1 || r == -2 ? 4 : 5;
            break;
        }
        case 3:
            prepaidPrintStep(false, ic ? 10000 : 2000);
            break;
        default:
            trade.m_exit = 1;
            break;
    }
}

// A void has no lookup on this road either: one whose answer was lost may
// have refunded the card, so its order is held as a sale's is and is never
// reported as voided.
void CtellixCtrl::doeunsale(bool enc) {
    switch (workstep.load()) {
        case 0:
            if (refuseHeldOrder()) {
                workstep = 5;
                break;
            }
            prepaidCardStep(TradeType == 109 ? 12 : 4, &TerminalLink::TerminalCardSwipe,
                            "T06 用户取消刷卡，停止交易");
            break;
        case 1:
            prepaidPinStep(enc, 0);
            break;
        case 2: {
            holdOrder();
            const int r = prepaidHostCall("正在撤销交易，请稍等",
                                          [&] { return prepaid.eunsale(StoredValueKind, enc ? 1 : 0); });
            settlePrepaidRequest(r);
            if (r == 0) {
                SetStatusText("撤销交易成功，正在打印");
                log("撤销交易成功，正在打印", "信息");
                workstep = 3;
                break;
            }
            prepaidFailure(r, "撤销交易失败", "撤销交易失败：%s");
            log(r == -2   ? "撤销交易失败银行没有返回信息"
                : r == -1 ? "撤销交易失败-1"
                          : "撤销交易失败",
                "错误");
            workstep = r == -1 || r == -2 ? 4 : 5;
            break;
        }
        case 3:
            prepaidPrintStep(false, 10000);
            break;
        default:
            trade.m_exit = 1;
            break;
    }
}

void CtellixCtrl::doereprint() {
    if (workstep == 1) {
        prepaidPrintStep(true, 2000);
        return;
    }
    if (workstep != 0) {
        trade.m_exit = 1;
        return;
    }
    const int r = prepaidHostCall("正在查询，请稍等", [this] { return prepaid.equery(); });
    if (r == 0) {
        log("查询成功", "信息");
        SetStatusText("查询成功");
        workstep = 1;
        return;
    }
    log("交易失败", "错误");
    prepaidFailure(r, "交易失败", nullptr);
    workstep = 3;
    term.TradeSucceeded = 0;
    trade.m_exit = 1;
}

void CtellixCtrl::doequery() {
    if (workstep == 0) {
        const int r = prepaidHostCall("正在查询，请稍等 ", [this] { return prepaid.equery(); });
        if (r != 0) {
            prepaidFailure(r, "交易失败", nullptr);
            workstep = 3;
            term.TradeSucceeded = 0;
            trade.m_exit = 1;
            return;
        }
        SetStatusText("交易成功");
        term.TradeSucceeded = 1;
        workstep = 2;
        return;
    }
    SetStatusText("交易成功");
    if (workstep == 2) term.TradeSucceeded = 1;
    trade.m_exit = 1;
}

void CtellixCtrl::doebalance(bool ic, bool enc, bool activate) {
    switch (workstep.load()) {
        case 0:
            prepaidCardStep(activate ? 7 : 6,
                            ic ? &TerminalLink::TerminalReadIcTrack : &TerminalLink::TerminalCardSwipe,
                            "T06 用户取消刷卡，停止交易");
            break;
        case 1:
            prepaidPinStep(enc, 0);
            break;
        case 2: {
            const int r = prepaidHostCall(activate ? "正在激活，请稍等" : "正在查询，请稍等", [&] {
                return activate ? prepaid.CardActivationRequest(enc ? 1 : 0) : prepaid.echaxun(enc ? 1 : 0);
            });
            if (r == 0) {
                SetStatusText(activate ? "激活成功，请看终端信息显示" : "查询成功,请看终端信息显示");
                workstep = 3;
                break;
            }
            prepaidFailure(r, activate ? "激活失败" : "查询失败", activate ? "激活失败：%s" : "查询失败：%s");
            workstep = r == -1 || r == -2 ? 4 : 5;
            break;
        }
        case 3:
            showBalances();
            workstep = 4;
            break;
        default:
            trade.m_exit = 1;
            break;
    }
}

// The change asks the old password, the new one twice, then the host; the
// reset is the same without the old password (its steps one lower).
void CtellixCtrl::doechangepwd(bool ic, bool enc, bool reset) {
    const int mode = trade.PosMode;
    const int shift = reset ? 1 : 0;
    const int step = workstep >= 1 && workstep <= 3 ? workstep + shift : workstep.load();
    auto go = [&](int logical) { workstep = logical >= 1 && logical <= 4 ? logical - shift : logical; };
    auto pinEntry = enc ? &TerminalLink::sendgetpin_Enc_new : &TerminalLink::TerminalGetPin;
    const char* cancelPin = "T09 用户取消输入密码，停止处理";
    // An entry kept in `keep` (8 bytes), then the step `next`; else the end.
    auto enter = [&](const char* prompt, const char* retry, std::uint8_t* keep, int next) {
        if (prepaidPin(pinEntry, prompt, cancelPin, retry, 0) != 1) {
            workstep = 7;
            return;
        }
        std::memcpy(keep, term.PinBlock, 8);
        go(next);
    };
    switch (step) {
        case 0: {
            const int afterRead = reset || mode != 0 ? 2 : 1;
            if (mode == 2 || mode == 3) {
                go(reset ? 2 : 1);
                break;
            }
            const int r =
                prepaidCard(15, ic ? &TerminalLink::TerminalReadIcTrack : &TerminalLink::TerminalCardSwipe,
                            "请刷卡", "T06 用户取消刷卡，停止处理", ic && !reset ? 600 : 0);
            if (r == 1)
                go(afterRead);
            else
                workstep = 7;
            break;
        }
        case 1:
            enter("请输入旧密码", enc && !ic ? "T11输入旧密码失败，请重输 " : "T11 输入旧密码失败，请重输 ",
                  prepaid.OldPinBlock, 2);
            break;
        case 2:
            enter(reset && !ic && !enc ? "请输入新密码 " : "请输入新密码", "T11 输入新密码失败，请重输 ",
                  prepaid.NewPinBlock, 3);
            break;
        case 3: {
            const int r = prepaidPin(pinEntry, "再输一次新密码", cancelPin, "T11 输入失败，请重输 ", 0);
            if (r != 1) {
                workstep = 7;
                break;
            }
            if (std::memcmp(term.PinBlock, prepaid.NewPinBlock, sizeof prepaid.NewPinBlock) == 0) {
                go(4);
                break;
            }
            SetStatusText(ic && !reset ? "T49 两次输入新密码不同，停止处理"
                                       : "T49两次输入新密码不同，停止处理");
            workstep = 7;
            break;
        }
        case 4: {
            if (reset) std::memcpy(prepaid.OldPinBlock, "+FFFFFFF", sizeof prepaid.OldPinBlock);
            const int r =
                prepaidHostCall("正在修改密码，请稍等", [&] { return prepaid.echangepassword(enc ? 1 : 0); });
            if (r == 0) {
                term.TradeSucceeded = 1;
                SetStatusText("修改密码成功");
                workstep = 8;
                break;
            }
            prepaidFailure(r, "修改密码失败", "修改密码失败：%s");
            workstep = 7;
            break;
        }
        default:
            trade.m_exit = 1;
            break;
    }
}

}  // namespace brisko

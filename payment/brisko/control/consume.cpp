// The plain bank-card sale and the steps every card flow shares: card read,
// PIN, identity data through the custom command, the host's result and the
// voucher with its print status.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "control/tellix_ctrl.h"
#include "ctrl_text.h"
#include "hostlink/resp_code.h"

namespace brisko {

// The Log rows a flow writes around its card and PIN steps; null writes none.
struct CardFlowRows {
    const char* cardStart;
    const char* cardCancelled;
    const char* cardFailed;  // 警告
    const char* pinDone;
};

namespace {

constexpr int kAttempts = 3;
constexpr int kStepFailed = 7;
constexpr int kStepRefused = 8;
constexpr int kPlainCancel = 10;
constexpr int kShownSeconds = 60;

const CardFlowRows kPlainSaleRows{"银行卡非全加密消费", "银行卡非全加密刷卡指令用户取消刷卡", "银行卡非全加密刷卡指令刷卡失败",
                                  "非全加密刷卡指令成功"};

struct IdentityEntry {
    const std::uint8_t TerminalLink::*flag;
    const char* status;
    const char* prompt;
    int maxLength;
};

// Steps 2, 3 and 4.
const IdentityEntry kIdentity[] = {
    {&TerminalLink::LargeAmountBit0, "请输入身份证后6位", "输入身份证后6位：", 6},
    {&TerminalLink::LargeAmountBit1, "请输入手机号码", "输入手机号码：", 11},
    {&TerminalLink::LargeAmountBit2, "请输入持卡人姓名", "请输入姓名：", 0},
};

char* IdentityMember(CardMessages& bank, int step) {
    switch (step) {
        case 2: return bank.LargeAmountIdTail;
        case 3: return bank.LargeAmountMobile;
        default: return bank.LargeAmountHolder;
    }
}

bool AllBlank(const std::string& s, std::size_t n) {
    return s.size() == n && s.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

void CtellixCtrl::loadBankOrder() {
    bank.cenyue_Note = Wide(cenyue_Note);
    bank.cenyue_Mac = cenyue_Mac;
    bank.LargeAmountCode = LargeAmountCode;
    bank.LargeAmountOption = LargeAmountOption;
}

void CtellixCtrl::cardStep(int kind, int cancelStep, const CardFlowRows& rows) {
    if (rows.cardStart) log(rows.cardStart, "信息");
    SetStatusText("请刷卡");
    char tag[11];
    term.ReadTag(kTrackTagParam, kTrackTagDefault, tag);
    for (int attempt = 0; attempt < kAttempts && trade.m_exit == 0; ++attempt) {
        term.TerminalBeep(1);
        const int r = term.TerminalCardSwipe(kind, trade.Amount, tag);
        if (r == 1) {
            std::memset(expiry_, 0, sizeof expiry_);
            ExpiryFromTrack2(trade.Track2Data, expiry_);
            workstep = 1;
            return;
        }
        if (r == -1) {
            SetStatusText("T06 用户取消刷卡，停止交易");
            if (rows.cardCancelled) log(rows.cardCancelled, "信息");
            workstep = cancelStep;
            return;
        }
        SetStatusText("T07 刷卡失败，请重刷");
        if (rows.cardFailed) log(rows.cardFailed, "警告");
    }
    SetStatusText("T08 刷卡无效交易失败");
    workstep = kStepFailed;
}

void CtellixCtrl::pinStep(int cancelStep, const CardFlowRows& rows) {
    SetStatusText("请输入密码");
    for (int attempt = 0; attempt < kAttempts && trade.m_exit == 0; ++attempt) {
        term.TerminalBeep(1);
        const int r = term.TerminalGetPin();
        if (r == 1) {
            if (rows.pinDone) log(rows.pinDone, "信息");
            workstep = 2;
            return;
        }
        if (r == -1) {
            SetStatusText("T09 用户取消输入密码，停止交易");
            workstep = cancelStep;
            return;
        }
        SetStatusText("T11 输入失败，请重输 ");
    }
    SetStatusText("T10 密码无效交易失败");
    workstep = kStepFailed;
}

// Plain mode: the answer stays in the member, whatever the command's result.
bool CtellixCtrl::identityStep(int step) {
    const IdentityEntry& e = kIdentity[step - 2];
    if (!(term.*e.flag)) {
        workstep = step + 1;
        return true;
    }
    SetStatusText(e.status);
    char tag[11];
    term.ReadTag(kInputTagParam, kInputTagDefault, tag);
    std::uint8_t answer[512] = {};
    const int r = term.SendGetOtherInfo(e.prompt, static_cast<int>(std::strlen(e.prompt)), tag, e.maxLength, answer,
                                        sizeof answer - 1);
    char* member = IdentityMember(bank, step);
    std::memset(member, 0, 32);
    std::memcpy(member, answer, strnlen(reinterpret_cast<const char*>(answer), 31));
    WipeSecret(answer, sizeof answer);
    if (r != 1) {
        (void)term.LargeAmountStatusText(r);
        workstep = kStepRefused;
        return false;
    }
    workstep = step + 1;
    return true;
}

void CtellixCtrl::hostResult(int r, int approvedStep) {
    char status[96];
    if (r == 0) {
        SetStatusText("交易成功，正在打印");
        workstep = approvedStep;
        return;
    }
    if (r == -3) {
        (void)term.TerminalShowText(kShownSeconds, "交易失败", "本地异常", "", "");
        std::snprintf(status, sizeof status, "本地异常：%s", bank.LocalErrorText.c_str());
        SetStatusText(status);
        log("本地异常", "错误");
        workstep = kStepFailed;
        return;
    }
    if (r == -2) {
        (void)term.TerminalShowText(kShownSeconds, "交易失败", "银行没有返回信息", "", "");
        SetStatusText("银行没有返回信息");
        log("T28 银行没有返回信息", "错误");
        workstep = kStepFailed;
        return;
    }
    (void)term.TerminalShowText(kShownSeconds, "交易失败", trade.ReplyMessage, "", "");
    std::snprintf(status, sizeof status, "%s %s", trade.ReplyCodeText, trade.ReplyMessage);
    SetStatusText(status);
    if (r > 0) {
        codec::WideString longText, shortText;
        (void)getactionbyrespcode(r, longText, shortText);
        workstep = kStepRefused;
        return;
    }
    log("交易失败", "错误");
    workstep = kStepFailed;
}

void CtellixCtrl::consumePrintStep() {
    if (!pause(2000)) return;
    const std::string merchant = Gbk(trade.Account).substr(0, 63);
    char card[64] = {};
    std::memcpy(card, bank.CardNumberText.data(), std::min(bank.CardNumberText.size(), sizeof card - 1));
    char amount[24] = {};
    if (term.voucher.AltAmountMode != 0) {
        if (TerminalLink::FormatAmountText(bank.AltAmountText.c_str(), amount) != 1) {
            workstep = kStepFailed;
            return;
        }
    } else {
        codec::Int64ToDigits(trade.Amount, amount, 12);
    }
    const std::string header = Gbk(PrintHeader);
    const char* time = bank.ReplyTradeTime.c_str();
    const char* order = term.OrderNo.c_str();
    const char* refer = bank.ReplyReferenceNo.c_str();
    const char* traceNo = bank.ReplyTraceNo.c_str();
    const int layout1 = PrintWay / 10000, layout2 = (PrintWay % 10000) / 100;
    const VoucherFields& v = term.voucher;
    const bool noAcquirer = (v.ReplyUnionPayTerminalNo.empty() && v.ReplyUnionPayMerchantNo.empty()) ||
                            (AllBlank(v.ReplyUnionPayTerminalNo, 8) && AllBlank(v.ReplyUnionPayMerchantNo, 15));
    const int pos = term.postype;
    int r;
    if (pos == 1) {
        r = term.sendprint(99, merchant.c_str(), "01", card, expiry_, time, order, refer, traceNo, amount, 0,
                           header.c_str());
    } else if (pos < 4) {
        codec::TraceText("旧小票打印格式postype<4sendprint2");
        r = term.sendprint2(99, merchant.c_str(), "01", card, expiry_, time, order, refer, traceNo, amount, nullptr);
    } else if (pos >= 15 && v.AltAmountMode != 0) {
        codec::TraceText("签约使用新单格式");
        r = term.sendeprint3(99, merchant.c_str(), "01", card, expiry_, time, order, refer, traceNo, amount, nullptr,
                             layout1, layout2);
    } else if (pos < 15 || noAcquirer) {
        codec::TraceText("普通小票打印格式postype<15sendprint2");
        r = term.TerminalPrintTemplate(99, merchant.c_str(), "01", card, expiry_, time, order, refer, traceNo, amount,
                                       nullptr, layout1, layout2);
    } else {
        codec::TraceText("新小票打印格式sendeprint3");
        r = term.sendeprint3(99, merchant.c_str(), "01", card, expiry_, time, order, refer, traceNo, amount, nullptr,
                             layout1, layout2);
    }
    WipeSecret(card, sizeof card);
    term.TradeSucceeded = 1;
    switch (r) {
        case 1:
        case 0:
            SetStatusText(r == 1 ? "打印成功" : "T21 打印失败");
            term.TerminalIdleScreen();
            bank.UploadPrintStatus(r == 1 ? 0 : 1);
            (void)pause(1000);
            workstep = kStepFailed;
            break;
        case -1:
            SetStatusText("T18 打印机缺纸，打印失败");
            bank.UploadPrintStatus(10);
            PrintStatusBase = 10;
            (void)pause(15000);
            break;
        case -2:
            SetStatusText("T19 打印机故障，打印失败");
            bank.UploadPrintStatus(2);
            workstep = kStepFailed;
            break;
        case -3:
            SetStatusText("T20 取消打印，打印失败");
            bank.UploadPrintStatus(13);
            workstep = kStepFailed;
            break;
        default:
            break;  // printed again on the next pass
    }
}

void CtellixCtrl::doconsume() {
    switch (workstep.load()) {
        case 0:
            loadBankOrder();
            cardStep(0, kPlainCancel, kPlainSaleRows);
            break;
        case 1:
            pinStep(kPlainCancel, kPlainSaleRows);
            break;
        case 2:
        case 3:
        case 4:
            (void)identityStep(workstep);
            break;
        case 5: {
            SetStatusText("正在交易，请稍等");
            std::memset(trade.ReplyMessage, 0, sizeof trade.ReplyMessage);
            log("非全加密消费指令", "信息");
            const int r = term.OldSaleForm == 1 ? bank.sale_old() : bank.sale();
            term.TerminalBeep(1);
            bank.WipeCardData();
            hostResult(r, 6);
            break;
        }
        case 6:
            consumePrintStep();
            break;
        default:
            trade.m_exit = 1;
            break;
    }
}

}  // namespace brisko

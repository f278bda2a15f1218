// The bank-card void, reprint, trade query and balance flows, built from the
// sale's shared steps, and the dispatch rows of the bank-card and dial-up trades.
#include <cstring>

#include "card_flow.h"
#include "control/tellix_ctrl.h"
#include "ctrl_text.h"

namespace brisko {

namespace {

constexpr int kShownSeconds = 60;

// The void's steps: card, PIN, host, print, then the ends.
constexpr int kVoidDone = 4, kVoidRefused = 5, kVoidCancel = 7;

const CardFlowRows kPlainRows{nullptr, nullptr, nullptr, nullptr};
const CardFlowRows kEncVoidRows{nullptr,
                                "全加密刷卡用户取消刷卡",
                                "全加密刷卡用户刷卡失败",
                                "全加密输密成功",
                                nullptr,
                                "全加密刷卡成功",
                                "全加密刷卡无效交易失败",
                                "全加密输密",
                                nullptr,
                                "全加密输密用户取消输入密码",
                                "全加密输密用户输入失败",
                                "全加密输密密码无效交易失败",
                                "错误"};

// Fields in the order of HostPlan (card_flow.h).
const HostPlan kPlainVoidHost{3,
                              kVoidDone,
                              kVoidRefused,
                              "交易成功，正在打印",
                              ErrorForm::FailMessage,
                              true,
                              false,
                              "本地异常：%s",
                              "T28 银行没有返回信息",
                              false,
                              false,
                              nullptr,
                              "交易失败本地异常",
                              "交易失败银行没有返回信息",
                              "交易失败",
                              nullptr};
const HostPlan kEncVoidHost{3,
                            kVoidDone,
                            kVoidRefused,
                            "正在检查交易,请耐心等待",
                            ErrorForm::CodeBlankMessage,
                            false,
                            false,
                            nullptr,
                            "T28 银行没有返回信息",
                            false,
                            false,
                            "全加密正在检查交易,请耐心等待",
                            nullptr,
                            "全加密交易失败银行没有返回信息",
                            "全加密交易失败",
                            "全加密交易失败"};

// The balance queries end at 4 on failures and 5 on refusals; 3 after the display.
const HostPlan kPlainBalanceHost{3,
                                 4,
                                 5,
                                 "交易成功，请查看机具显示余额",
                                 ErrorForm::FailMessage,
                                 true,
                                 false,
                                 "本地异常：%s",
                                 "T28 银行没有返回信息",
                                 true,
                                 false,
                                 nullptr,
                                 "交易失败，本地异常",
                                 "交易失败，银行没有返回信息",
                                 "交易失败",
                                 nullptr};
const HostPlan kEncBalanceHost{3,     4,       5,       "",      ErrorForm::FailMessage, false, false, nullptr,
                               "T28 银行没有返回信息", true, false, nullptr, nullptr, "交易失败，银行没有返回信息",
                               "交易失败", nullptr};

// The reprints' order query: every failure shows the code's user text and ends at 3.
const HostPlan kPlainReprintHost{1,       3,       3,       "交易成功,正在打印", ErrorForm::FailMessage, false, false,
                                 nullptr, nullptr, false,   true,    "交易成功,正在打印", nullptr, nullptr, nullptr,
                                 "交易失败"};
const HostPlan kEncReprintHost{1,       3,       3,     "正在检查交易,请耐心等待", ErrorForm::FailMessage, false,
                               false,   nullptr, nullptr, false, true, "全加密订单查询交易成功，正在打印", nullptr,
                               nullptr, nullptr, "全加密订单查询交易失败"};

const CardSteps kPlainBalanceSteps{6, 7, 4, false, &kPlainRows};
const CardSteps kEncBalanceSteps{6, 7, 4, true, &kPlainRows, "请请输入密码"};

// The void's print statuses carry an earlier paper-out of the same control.
PrintCodes VoidCodes(int base) {
    return {base, base + 1, 4, base + 2, base + 3};
}

const PrintCodes kReprintCodes{100, 101, 110, 102, 103};

}  // namespace

void CtellixCtrl::dovoid() {
    static const CardSteps kSteps{5, kVoidCancel, kVoidDone, false, &kPlainRows, "请输入密码",
                                  "T10 密码无效交易失败 "};
    const PrintPlan print{false,   false,   VoidCodes(PrintStatusBase), "T21 打印失败", kVoidDone, kVoidRefused,
                          nullptr, nullptr, nullptr,                    nullptr,        false,     nullptr};
    const CardTrade t{&kSteps,  false,   true,    2,      &CardMessages::VoidSale, "正在交易，请稍等", true,
                      nullptr,  AfterRequest::PauseThenBeep, nullptr, &kPlainVoidHost, 3, print, nullptr, nullptr,
                      &CardMessages::HostQuery, 21};
    runCardTrade(t);
}

void CtellixCtrl::dovoid_Enc() {
    static const CardSteps kSteps{5, kVoidCancel, kVoidDone, true, &kEncVoidRows};
    const PrintPlan print{true,         false,   VoidCodes(PrintStatusBase), "T21 打印失败", kVoidDone,
                          kVoidRefused, nullptr, "全加密打印成功",          "错误",         "全加密打印失败",
                          false,        nullptr};
    const CardTrade t{&kSteps,
                      false,
                      true,
                      2,
                      &CardMessages::VoidSaleEnc,
                      "正在交易，请稍等",
                      true,
                      "全加密正在交易",
                      AfterRequest::Nothing,
                      "doconsume_Enc:跳到workstep3",
                      &kEncVoidHost,
                      3,
                      print,
                      "doconsume_Enc:X全加密消费撤销流程开始",
                      nullptr,
                      &CardMessages::doreprint_Enc};
    runCardTrade(t);
}

void CtellixCtrl::doorderquery() {
    static const CardTrade kTrade{nullptr,
                                  false,
                                  true,
                                  0,
                                  &CardMessages::HostQuery,
                                  "正在查询，请稍等",
                                  false,
                                  "正在查询，请稍等",
                                  AfterRequest::Beep,
                                  nullptr,
                                  &kPlainReprintHost,
                                  1,
                                  {false, false, kReprintCodes, "T21打印失败", 4, 5, nullptr, nullptr, nullptr, nullptr,
                                   false, nullptr},
                                  nullptr,
                                  nullptr};
    runCardTrade(kTrade);
}

void CtellixCtrl::doorderquery_Enc() {
    static const CardTrade kTrade{nullptr,
                                  false,
                                  true,
                                  0,
                                  &CardMessages::doreprint_Enc,
                                  "正在查询，请稍等",
                                  false,
                                  "全加密订单查询正在查询，请稍等",
                                  AfterRequest::Beep,
                                  nullptr,
                                  &kEncReprintHost,
                                  1,
                                  {true, false, kReprintCodes, "T21 打印失败", 4, 5, nullptr, nullptr, nullptr, nullptr,
                                   false, "银联错误"},
                                  nullptr,
                                  nullptr};
    runCardTrade(kTrade);
}

void CtellixCtrl::dotradequery() {
    if (workstep == 0) {
        SetStatusText("正在查询，请稍等");
        log("正在查询，请稍等", "信息");
        const int r = bank.HostQuery();
        term.TerminalBeep(1);
        if (r == 0) {
            workstep = 2;
            log("交易成功", "信息");
            SetStatusText("交易成功");
            return;
        }
        log("交易失败", "信息");
        queryResult(r);
        workstep = 3;
        trade.m_exit = 1;
        return;
    }
    if (workstep == 2) {
        log("交易成功", "信息");
        SetStatusText("交易成功");
        term.TradeSucceeded = 1;
    }
    trade.m_exit = 1;
}

// The balance is seen on the terminal only: the page gets the failure result.
void CtellixCtrl::doqueryye() {
    static const CardTrade kTrade{&kPlainBalanceSteps, false, true, 2, &CardMessages::BalanceQuery,
                                  "正在交易，请稍等", true, nullptr, AfterRequest::Beep, nullptr, &kPlainBalanceHost, -1,
                                  {}, nullptr, nullptr};
    const bool asking = workstep == 2;
    runCardTrade(kTrade);
    if (asking && workstep == 3)
        (void)term.TerminalShowText(kShownSeconds, "余额", term.voucher.BalanceText.c_str(), "", "");
}

void CtellixCtrl::doqueryye_Enc() {
    static const CardTrade kTrade{&kEncBalanceSteps, false, true, 2, &CardMessages::BalanceQueryEnc,
                                  "正在交易，请稍等", true, nullptr, AfterRequest::Beep, nullptr, &kEncBalanceHost, -1,
                                  {}, nullptr, nullptr};
    if (workstep != 3) {
        runCardTrade(kTrade);
        return;
    }
    codec::TraceText("doqueryye_Enc:进入case3");
    int response = 5;
    const int r = term.sendtip_Enc(kShownSeconds, trade.ReplyLengthField - 88, "可用:|M089101", "账面:|M076088", nullptr,
                                   nullptr, &response);
    switch (r) {
        case 1:
            SetStatusText("查询成功，请查看机具");
            log("查询成功，请查看机具", "信息");
            break;
        case 0:
            SetStatusText("T15 加密显示指令出错");
            log("加密显示指令出错", "错误");
            break;
        case -6: SetStatusText("T15 报文校验出错"); break;
        case -4: SetStatusText("T48 替换码出错"); break;
        case 99:
            queryResult(response);
            (void)pause(2000);
            break;
        default: break;
    }
    trade.m_exit = 1;
}

bool CtellixCtrl::runCardPass(int type) {
    const bool enc = term.EncryptMode == 1;
    const bool first = workstep == 0;
    switch (type) {
        case 0:
        case 9:
            if (type == 9) term.voucher.AltAmountMode = 1;
            term.ProcessLargeAmountFeatureCode();
            enc ? doconsume_Enc() : doconsume();
            return true;
        case 1:
            if (first) log(enc ? "银行卡全加密消费撤销" : "银行卡非全加密消费撤销", "信息");
            enc ? dovoid_Enc() : dovoid();
            return true;
        case 2:
            if (first) log(enc ? "银行卡全加密重打印" : "银行卡非全加密重打印", "信息");
            enc ? doorderquery_Enc() : doorderquery();
            return true;
        case 3:
            if (first) log("银行卡余额查询", "信息");
            dotradequery();
            return true;
        case 4:
            if (first) log(enc ? "银行卡充值全加密充值" : "银行卡充值非全加密充值", "信息");
            enc ? doconsume_Enc() : doconsume();
            return true;
        case 5:
            enc ? doqueryye_Enc() : doqueryye();
            return true;
        case 11:
            if (first) log("拨号pos 消费", "信息");
            doconsume_dpos();
            return true;
        case 14:
            if (first) log("拨号pos 消费撤销", "信息");
            dovoid_dpos();
            return true;
        case 16:
            if (first) log("晴收银", "信息");
            doconsume_Qsy();
            return true;
        default:
            return false;
    }
}

}  // namespace brisko

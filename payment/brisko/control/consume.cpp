// The plain bank-card sale and the steps every card flow shares: card read,
// PIN, identity data through the custom command, the host's result and the
// voucher with its print status.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "card_flow.h"
#include "control/tellix_ctrl.h"
#include "ctrl_text.h"
#include "hostlink/resp_code.h"

namespace brisko {

namespace {

constexpr int kAttempts = 3;
constexpr int kStepFailed = 7;
constexpr int kStepRefused = 8;
constexpr int kPlainCancel = 10;
constexpr int kShownSeconds = 60;

constexpr int kEncCancel = 9;

// settledRequest: the order is held and nothing was sent.
constexpr int kHeld = -100;

// The store row, one per order, holding the amount of a request that went out
// and whose trade's result the page has not had yet.
constexpr const char* kOutcomeUnknownParam = "OutcomeUnknown_";
constexpr const char* kUnknownTail = ",交易结果未知,请核实订单状态";
constexpr const char* kHeldText = "T15 该订单上笔交易结果未知,请核实订单状态后再交易";

const CardFlowRows kPlainSaleRows{"银行卡非全加密消费", "银行卡非全加密刷卡指令用户取消刷卡", "银行卡非全加密刷卡指令刷卡失败",
                                  "非全加密刷卡指令成功"};
const CardFlowRows kEncSaleRows{nullptr,
                                "银行卡全加密消费刷卡指令用户取消刷卡",
                                "银行卡全加密消费刷卡指令刷卡失败",
                                "银行卡全加密消费输密指令成功",
                                "银行卡全加密消费刷卡指令",
                                "银行卡全加密消费刷卡指令成功",
                                "银行卡全加密消费刷卡指令刷卡无效交易失败",
                                nullptr,
                                "银行卡全加密消费输密指令",
                                "银行卡全加密消费用户取消输入密码",
                                "银行卡全加密消费输入失败，请重输",
                                "银行卡全加密消费密码无效交易失败"};

// approved, failed, refused step; approved status; -1's form; -3 own, its text
// shown, its format; -2's status; refusals in user texts; every failure so;
// Log rows of 0, -3, -2, -1 and refusals.
const HostPlan kPlainSaleHost{6,
                              kStepFailed,
                              kStepRefused,
                              "交易成功，正在打印",
                              ErrorForm::CodeBlankMessage,
                              true,
                              false,
                              "本地异常：%s",
                              "银行没有返回信息",
                              false,
                              false,
                              nullptr,
                              "本地异常",
                              "T28 银行没有返回信息",
                              "交易失败",
                              nullptr};
const HostPlan kEncSaleHost{6,
                            kStepFailed,
                            kStepRefused,
                            "正在检查交易,请耐心等待",
                            ErrorForm::CodeMessage,
                            true,
                            true,
                            "交易失败：%s",
                            "T28 银行没有返回信息",
                            false,
                            false,
                            "银行卡全加密消费向前置发送交易数据成功",
                            "银行卡全加密消费 交易失败 -3",
                            "银行卡全加密消费银行没有返回信息",
                            "银行卡全加密消费交易失败 -1",
                            "银行卡全加密消费向前置发送交易数据失败"};

const PrintPlan kPlainSalePrint{false,   true,    {0, 1, 10, 2, 13}, "T21 打印失败", kStepFailed, kStepRefused,
                                nullptr, nullptr, nullptr,           nullptr,        false,       nullptr};
const PrintPlan kEncSalePrint{true,
                              false,
                              {0, 1, 10, 2, 3},
                              "T21 打印失败",
                              kStepFailed,
                              kStepRefused,
                              "银行卡全加密消费打印签购单",
                              "银行卡全加密消费打印成功",
                              "信息",
                              "银行卡全加密消费打印失败",
                              true,
                              nullptr};

struct IdentityEntry {
    const std::uint8_t TerminalLink::*flag;
    const char* status;
    const char* prompt;
    int maxLength;
    const char* encTag;  // the placeholder the terminal fills in the packet
};

// Steps 2, 3 and 4.
const IdentityEntry kIdentity[] = {
    {&TerminalLink::LargeAmountBit0, "请输入身份证后6位", "输入身份证后6位：", 6, "|Z0xxx"},
    {&TerminalLink::LargeAmountBit1, "请输入手机号码", "输入手机号码：", 11, "|Z1xxx"},
    {&TerminalLink::LargeAmountBit2, "请输入持卡人姓名", "请输入姓名：", 0, "|Z2xxx"},
};

char* IdentityMember(CardMessages& bank, int step) {
    switch (step) {
        case 2: return bank.LargeAmountIdTail;
        case 3: return bank.LargeAmountMobile;
        default: return bank.LargeAmountHolder;
    }
}

struct ResultRow {
    int result;
    const char* text;
    const char* kind;
};

// The full-encryption sale's Log rows of the print results.
const ResultRow kEncSalePrintRows[] = {
    {-1, "银行卡全加密消费打印机缺纸，打印失败", "警告"}, {-2, "银行卡全加密消费打印机故障，打印失败", "错误"},
    {-3, "银行卡全加密消费取消打印，打印失败", "警告"},   {-4, "银行卡全加密消费替换码出错", "错误"},
    {-5, "银行卡全加密消费没有可打印的报文消息", "错误"}, {-6, "银行卡全加密消费报文校验出错", "错误"},
    {99, "银行卡全加密消费判断银联错误,并显示相关提示 99", "错误"},
};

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

void CtellixCtrl::cardStep(const CardSteps& s) {
    const CardFlowRows& rows = *s.rows;
    if (rows.cardStart) log(rows.cardStart, "信息");
    SetStatusText("请刷卡");
    char tag[11];
    term.ReadTag(kTrackTagParam, kTrackTagDefault, tag);
    for (int attempt = 0; attempt < kAttempts && trade.m_exit == 0; ++attempt) {
        if (rows.cardAttempt) log(rows.cardAttempt, "信息");
        term.TerminalBeep(1);
        const int r = s.enc ? term.TerminalCardSwipeEnc(s.kind, trade.Amount, tag)
                            : term.TerminalCardSwipe(s.kind, trade.Amount, tag);
        if (r == 1) {
            if (rows.cardDone) log(rows.cardDone, "信息");
            std::memset(expiry_, 0, sizeof expiry_);
            ExpiryFromTrack2(trade.Track2Data, expiry_);
            workstep = 1;
            return;
        }
        if (r == -1) {
            SetStatusText("T06 用户取消刷卡，停止交易");
            if (rows.cardCancelled) log(rows.cardCancelled, "信息");
            workstep = s.cancelStep;
            return;
        }
        SetStatusText("T07 刷卡失败，请重刷");
        if (rows.cardFailed) log(rows.cardFailed, "警告");
    }
    SetStatusText("T08 刷卡无效交易失败");
    if (rows.cardInvalid) log(rows.cardInvalid, "警告");
    workstep = s.failStep;
}

void CtellixCtrl::pinStep(const CardSteps& s) {
    const CardFlowRows& rows = *s.rows;
    if (rows.pinStart) log(rows.pinStart, "信息");
    SetStatusText(s.pinPrompt);
    for (int attempt = 0; attempt < kAttempts && trade.m_exit == 0; ++attempt) {
        if (rows.pinAttempt) log(rows.pinAttempt, "信息");
        term.TerminalBeep(1);
        const int r = s.enc ? term.TerminalGetPinEnc() : term.TerminalGetPin();
        if (s.enc && !pause(1000)) return;
        if (r == 1) {
            if (rows.pinDone) log(rows.pinDone, "信息");
            workstep = 2;
            return;
        }
        if (r == -1) {
            SetStatusText("T09 用户取消输入密码，停止交易");
            if (rows.pinCancelled) log(rows.pinCancelled, "信息");
            workstep = s.cancelStep;
            return;
        }
        SetStatusText("T11 输入失败，请重输 ");
        if (rows.pinFailed) log(rows.pinFailed, "警告");
    }
    SetStatusText(s.pinInvalidText);
    if (rows.pinInvalid) log(rows.pinInvalid, rows.pinInvalidKind);
    workstep = s.failStep;
}

// Plain mode keeps the answer in the member, whatever the command's result;
// in full-encryption mode the data stays in the terminal.
bool CtellixCtrl::identityStep(int step, bool enc) {
    const IdentityEntry& e = kIdentity[step - 2];
    if (!(term.*e.flag)) {
        workstep = step + 1;
        return true;
    }
    SetStatusText(e.status);
    const int promptLen = static_cast<int>(std::strlen(e.prompt));
    int r;
    if (enc) {
        r = term.SendGetOtherInfo_Enc(e.prompt, promptLen, "02", e.encTag, e.maxLength);
    } else {
        char tag[11];
        term.ReadTag(kInputTagParam, kInputTagDefault, tag);
        std::uint8_t answer[512] = {};
        r = term.SendGetOtherInfo(e.prompt, promptLen, tag, e.maxLength, answer, sizeof answer - 1);
        char* member = IdentityMember(bank, step);
        std::memset(member, 0, 32);
        std::memcpy(member, answer, strnlen(reinterpret_cast<const char*>(answer), 31));
        WipeSecret(answer, sizeof answer);
    }
    if (r != 1) {
        (void)term.LargeAmountStatusText(r);
        workstep = kStepRefused;
        return false;
    }
    workstep = step + 1;
    return true;
}

void CtellixCtrl::hostResult(int r, const HostPlan& p) {
    char status[96];
    if (r == 0) {
        if (p.approvedRow) log(p.approvedRow, "信息");
        if (p.approvedStatus) SetStatusText(p.approvedStatus);
        workstep = p.approvedStep;
        return;
    }
    if (p.queryAll) {
        if (p.refusedRow) log(p.refusedRow, "错误");
        queryResult(r);
        workstep = p.refusedStep;
        return;
    }
    if (r == -3 && p.localOwn) {
        const char* line2 = p.localShowsText ? bank.LocalErrorText.c_str() : "本地异常";
        (void)term.TerminalShowText(kShownSeconds, "交易失败", line2, "", "");
        std::snprintf(status, sizeof status, p.localFormat, bank.LocalErrorText.c_str());
        SetStatusText(status);
        if (p.localRow) log(p.localRow, "错误");
        workstep = p.failStep;
        return;
    }
    if (r == -2) {
        (void)term.TerminalShowText(kShownSeconds, "交易失败", "银行没有返回信息", "", "");
        SetStatusText(p.silentStatus);
        if (p.silentRow) log(p.silentRow, "错误");
        workstep = p.failStep;
        return;
    }
    if (r == -1) {
        (void)term.TerminalShowText(kShownSeconds, "交易失败", trade.ReplyMessage, "", "");
        switch (p.errorForm) {
            case ErrorForm::CodeMessage:
                std::snprintf(status, sizeof status, "%s%s", trade.ReplyCodeText, trade.ReplyMessage);
                break;
            case ErrorForm::CodeBlankMessage:
                std::snprintf(status, sizeof status, "%s %s", trade.ReplyCodeText, trade.ReplyMessage);
                break;
            case ErrorForm::FailMessage:
                std::snprintf(status, sizeof status, "交易失败：%s", trade.ReplyMessage);
                break;
        }
        SetStatusText(status);
        if (p.errorRow) log(p.errorRow, "错误");
        workstep = p.failStep;
        return;
    }
    if (p.refusedRow) log(p.refusedRow, "错误");
    if (p.refusalUserText) {
        queryResult(r);
    } else {
        (void)term.TerminalShowText(kShownSeconds, "交易失败", trade.ReplyMessage, "", "");
        std::snprintf(status, sizeof status, "%s %s", trade.ReplyCodeText, trade.ReplyMessage);
        SetStatusText(status);
        // Every action class of a refusal ends the trade; nothing is retried.
        codec::WideString longText, shortText;
        (void)getactionbyrespcode(r, longText, shortText);
    }
    workstep = p.refusedStep;
}

CtellixCtrl::Settled CtellixCtrl::askWhatBecame(const CardTrade& t) {
    // A fresh link: a late answer of the request on the old one is never read as the query's.
    trade.tcp = std::make_unique<CHostSocket>(this);
    if (!trade.tcp->doconnect(ip.c_str(), Port)) return Settled::Unanswered;
    trade.ReplyType = 0;
    const int q = (bank.*t.settle)();
    if (trade.ReplyType == 0) return Settled::Unanswered;
    if (q == 0 && (t.settledType == 0 || trade.ReplyType == t.settledType)) return Settled::Approved;
    return Settled::NotApproved;
}

// A trade that moves money is held in the store from just before its request
// goes until the page has its result: a request without an answer is looked
// up at once, and a held order (its answer lost, or its process killed) is
// looked up before it may go again, so that no card is charged or refunded
// twice for it and no approval is lost.
int CtellixCtrl::settledRequest(const CardTrade& t) {
    if (orderHeld()) {
        log("上笔交易结果未知,查询订单", "警告");
        switch (askWhatBecame(t)) {
            case Settled::Approved:
                log("上笔交易已成功", "信息");
                holdUntilReported();
                return 0;
            case Settled::Unanswered:
                (void)refuseHeldOrder();
                return kHeld;
            case Settled::NotApproved:
                releaseOrder();
                break;
        }
    }
    // Without a link nothing goes: nothing to hold.
    if (!trade.tcp || !trade.tcp->connected()) return (bank.*t.request)();
    holdOrder();
    const int r = (bank.*t.request)();
    if (r == 0) {
        holdUntilReported();
        return 0;
    }
    if (r != -2) {
        releaseOrder();
        return r;
    }
    switch (askWhatBecame(t)) {
        case Settled::Approved:
            log("交易应答丢失,查询订单交易成功", "信息");
            holdUntilReported();
            return 0;
        case Settled::NotApproved:
            releaseOrder();
            return -2;
        case Settled::Unanswered:
            break;
    }
    outcomeUnknown_ = true;
    return -2;
}

std::string CtellixCtrl::heldRow() const {
    return kOutcomeUnknownParam + term.OrderNo;
}

bool CtellixCtrl::orderHeld() const {
    char amount[13] = {};
    codec::Int64ToDigits(trade.Amount, amount, 12);
    return ReadTerParam(trade.store, heldRow().c_str()) == amount;
}

void CtellixCtrl::holdOrder() {
    char amount[13] = {};
    codec::Int64ToDigits(trade.Amount, amount, 12);
    WriteTerParam(trade.store, heldRow().c_str(), amount);
}

void CtellixCtrl::releaseOrder() {
    WriteTerParam(trade.store, heldRow().c_str(), "");
}

void CtellixCtrl::holdUntilReported() {
    heldUntilReported_ = heldRow();
}

bool CtellixCtrl::refuseHeldOrder() {
    if (!orderHeld()) return false;
    SetStatusText(kHeldText);
    log(kHeldText, "错误");
    return true;
}

// Once the page has the result of an approved trade, its order is no longer held.
void CtellixCtrl::releaseReportedOrder() {
    if (heldUntilReported_.empty()) return;
    WriteTerParam(trade.store, heldUntilReported_.c_str(), "");
    heldUntilReported_.clear();
}

// The queries show the code's own user text rather than the reply's.
void CtellixCtrl::queryResult(int r) {
    codec::WideString longText, shortText;
    (void)getactionbyrespcode(r, longText, shortText);
    if (r == 0) return;
    (void)term.TerminalShowText(kShownSeconds, "交易失败", Gbk(shortText).c_str(), "", "");
    ShowStatusText(shortText);
}

void CtellixCtrl::printStep(const PrintPlan& p) {
    if (!pause(2000)) return;
    int r = 0;
    int response = 0;
    if (p.enc) {
        if (p.printRow) log(p.printRow, "信息");
        r = term.TerminalPrintVoucherEnc(&response);
    } else {
        const std::string merchant = Gbk(trade.Account).substr(0, 63);
        char card[64] = {};
        std::memcpy(card, bank.CardNumberText.data(), std::min(bank.CardNumberText.size(), sizeof card - 1));
        char amount[24] = {};
        const bool alt = p.altAmount && term.voucher.AltAmountMode != 0;
        if (alt) {
            if (TerminalLink::FormatAmountText(bank.AltAmountText.c_str(), amount) != 1) {
                workstep = p.doneStep;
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
        auto trace = [&](const char* t) {
            if (p.altAmount) codec::TraceText(t);
        };
        if (pos == 1) {
            r = term.sendprint(99, merchant.c_str(), "01", card, expiry_, time, order, refer, traceNo, amount, 0,
                               header.c_str());
        } else if (pos < 4) {
            trace("旧小票打印格式postype<4sendprint2");
            r = term.sendprint2(99, merchant.c_str(), "01", card, expiry_, time, order, refer, traceNo, amount,
                                nullptr);
        } else if (pos >= 15 && alt) {
            trace("签约使用新单格式");
            r = term.sendeprint3(99, merchant.c_str(), "01", card, expiry_, time, order, refer, traceNo, amount,
                                 nullptr, layout1, layout2);
        } else if (pos < 15 || noAcquirer) {
            trace("普通小票打印格式postype<15sendprint2");
            r = term.TerminalPrintTemplate(99, merchant.c_str(), "01", card, expiry_, time, order, refer, traceNo,
                                           amount, nullptr, layout1, layout2);
        } else {
            trace("新小票打印格式sendeprint3");
            r = term.sendeprint3(99, merchant.c_str(), "01", card, expiry_, time, order, refer, traceNo, amount,
                                 nullptr, layout1, layout2);
        }
        WipeSecret(card, sizeof card);
    }
    term.TradeSucceeded = 1;
    if (p.detailRows)
        for (const ResultRow& row : kEncSalePrintRows)
            if (row.result == r) log(row.text, row.kind);
    const PrintCodes& c = p.codes;
    switch (r) {
        case 1:
        case 0:
            SetStatusText(r == 1 ? "打印成功" : p.failedText);
            if (r == 1 && p.printedRow) log(p.printedRow, p.printedKind);
            if (r == 0 && p.failedRow) log(p.failedRow, "错误");
            term.TerminalIdleScreen();
            bank.UploadPrintStatus(r == 1 ? c.printed : c.failed);
            (void)pause(1000);
            workstep = p.doneStep;
            return;
        case -1:
            SetStatusText("T18 打印机缺纸，打印失败");
            bank.UploadPrintStatus(c.paperOut);
            PrintStatusBase = 10;
            (void)pause(15000);
            return;  // printed again on the next pass
        case -2:
            SetStatusText("T19 打印机故障，打印失败");
            bank.UploadPrintStatus(c.fault);
            workstep = p.doneStep;
            return;
        case -3:
            SetStatusText("T20 取消打印，打印失败");
            bank.UploadPrintStatus(c.cancelled);
            workstep = p.doneStep;
            return;
        default:
            break;
    }
    if (!p.enc) return;  // printed again on the next pass
    switch (r) {
        case -4: SetStatusText("T48 替换码出错"); break;
        case -5: SetStatusText("T22 没有可打印的报文消息"); break;
        case -6: SetStatusText("T23 报文校验出错"); break;
        case 99: {
            if (p.refusedTrace) codec::TraceText(p.refusedTrace);
            codec::WideString longText, shortText;
            (void)getactionbyrespcode(response, longText, shortText);
            ShowStatusText(shortText);
            (void)term.TerminalShowText(kShownSeconds, "交易失败", Gbk(shortText).c_str(), "", "");
            (void)pause(2000);
            workstep = p.refusedStep;
            return;
        }
        default:
            return;  // printed again on the next pass
    }
    workstep = p.doneStep;
}

void CtellixCtrl::runCardTrade(const CardTrade& t) {
    if (t.trace) codec::TraceText(t.trace);
    const int step = workstep;
    if (t.steps && step == 0) {
        if (t.loadOrder) loadBankOrder();
        cardStep(*t.steps);
    } else if (t.steps && step == 1) {
        pinStep(*t.steps);
    } else if (t.identity && step >= 2 && step <= 4) {
        (void)identityStep(step, t.steps->enc);
    } else if (step == t.hostStep) {
        if (t.loadOrder && !t.steps) loadBankOrder();
        SetStatusText(t.hostStatus);
        if (t.hostRow) log(t.hostRow, "信息");
        if (t.clearMessage) std::memset(trade.ReplyMessage, 0, sizeof trade.ReplyMessage);
        const int r = t.settle ? settledRequest(t) : (bank.*t.request)();
        bank.WipeCardData();
        if (r == kHeld) {
            workstep = t.host->failStep;
            return;
        }
        if (t.after == AfterRequest::PauseThenBeep && !pause(1000)) return;
        if (t.after != AfterRequest::Nothing) term.TerminalBeep(1);
        if (r == 0 && t.approvedTrace) codec::TraceText(t.approvedTrace);
        hostResult(r, *t.host);
        if (outcomeUnknown_) {
            // The order stays held: the page is told to check it before it goes again.
            outcomeUnknown_ = false;
            const std::string status = std::string(t.host->silentStatus) + kUnknownTail;
            SetStatusText(status.c_str());
            log(status.c_str(), "错误");
        }
    } else if (step == t.printStep) {
        if (t.printTrace) codec::TraceText(t.printTrace);
        printStep(t.print);
    } else {
        trade.m_exit = 1;
    }
}

void CtellixCtrl::doconsume() {
    static const CardSteps kSteps{0, kPlainCancel, kStepFailed, false, &kPlainSaleRows};
    const CardTrade t{&kSteps,        true,  true, 5, term.OldSaleForm == 1 ? &CardMessages::sale_old : &CardMessages::sale,
                      "正在交易，请稍等", true,  "非全加密消费指令", AfterRequest::Beep, nullptr,
                      &kPlainSaleHost, 6,     kPlainSalePrint, nullptr, nullptr, &CardMessages::HostQuery, 15};
    runCardTrade(t);
}

void CtellixCtrl::doconsume_Enc() {
    static const CardSteps kSteps{0, kEncCancel, kStepFailed, true, &kEncSaleRows};
    static const CardTrade kTrade{&kSteps,
                                  true,
                                  true,
                                  5,
                                  &CardMessages::sale_Enc,
                                  "正在交易，请稍等",
                                  true,
                                  "银行卡全加密消费向前置发送交易数据",
                                  AfterRequest::Nothing,
                                  "doconsume_Enc:跳到workstep3",
                                  &kEncSaleHost,
                                  6,
                                  kEncSalePrint,
                                  "doconsume_Enc:X全加密消费流程开始",
                                  "doconsume_Enc:workstep3",
                                  &CardMessages::doreprint_Enc};
    runCardTrade(kTrade);
}

}  // namespace brisko

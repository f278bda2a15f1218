#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "txncore/records.h"
#include "txncore/status.h"
#include "txncore/utilities.h"

namespace txncore {

namespace {

struct ErrorState {
    std::mutex m;
    int state = 0;
    char bankCode[5] = {};
    char frontEndCode[5] = {};
    char message[512] = {};
};

ErrorState& E() {
    static ErrorState* e = new ErrorState;
    return *e;
}

// Copies at most `n` bytes of `text` (up to its zero) into a field of `cap`
// bytes, zero-filled and terminated.
void Put(char* field, std::size_t cap, const char* text, std::size_t n) {
    std::memset(field, 0, cap);
    if (!text) return;
    std::size_t len = 0;
    while (len < n && len + 1 < cap && text[len]) ++len;
    std::memcpy(field, text, len);
}

}  // namespace

int FlowState() {
    std::lock_guard<std::mutex> g(E().m);
    return E().state;
}

void SetFlowState(int state) {
    std::lock_guard<std::mutex> g(E().m);
    E().state = state;
}

void SetPayError(int state, const char* bankCode, const char* frontEndCode, const char* message) {
    std::lock_guard<std::mutex> g(E().m);
    E().state = state;
    Put(E().bankCode, sizeof E().bankCode, bankCode, 4);
    Put(E().frontEndCode, sizeof E().frontEndCode, frontEndCode, 4);
    Put(E().message, sizeof E().message, message, 511);
}

namespace {
void ClearCodes() {
    std::lock_guard<std::mutex> g(E().m);
    std::memset(E().bankCode, 0, sizeof E().bankCode);
    std::memset(E().frontEndCode, 0, sizeof E().frontEndCode);
    std::memset(E().message, 0, sizeof E().message);
}
}  // namespace

void ResetPayError(SaleContext& c) {
    SetFlowState(0);
    ClearCodes();
    std::memset(c.HostAnswerCode, 0, sizeof c.HostAnswerCode);
    std::memset(c.HostAnswerText, 0, sizeof c.HostAnswerText);
    std::memset(c.outOrderNo, 0, sizeof c.outOrderNo);
    std::memset(c.voidOrderNo, 0, sizeof c.voidOrderNo);
    std::memset(c.cupCardNo, 0, sizeof c.cupCardNo);
    std::memset(c.cupRefNo, 0, sizeof c.cupRefNo);
    std::memset(c.cupBank1, 0, sizeof c.cupBank1);
    std::memset(c.cupBank2, 0, sizeof c.cupBank2);
    std::memset(c.cupTermSerial, 0, sizeof c.cupTermSerial);
    std::memset(c.cupVoidTermSerial, 0, sizeof c.cupVoidTermSerial);
    std::memset(c.cupTime, 0, sizeof c.cupTime);
    std::memset(c.cupUserName, 0, sizeof c.cupUserName);
    std::memset(c.cupTermNo, 0, sizeof c.cupTermNo);
    std::memset(c.cupMerchNo, 0, sizeof c.cupMerchNo);
    std::memset(c.cupAuth, 0, sizeof c.cupAuth);
    std::memset(c.cupCardExpDate, 0, sizeof c.cupCardExpDate);
    std::memset(c.cupBatchNo, 0, sizeof c.cupBatchNo);
    std::memset(c.cupIssueInst, 0, sizeof c.cupIssueInst);
    std::memset(c.cupRecvInst, 0, sizeof c.cupRecvInst);
    std::memset(c.cupExtra, 0, sizeof c.cupExtra);
    std::memset(c.StepCode, 0, sizeof c.StepCode);
    std::memset(c.password1, 0, sizeof c.password1);
    std::memset(c.password2, 0, sizeof c.password2);
    std::memset(c.password3, 0, sizeof c.password3);
    std::memset(c.mac, 0, sizeof c.mac);
    c.notifyResult = 0;
    c.notifyRunning = 0;
    c.KeyMode = 0;
}

void SetPayErrorFromRecord(const TxnOrderRecord*, const SaleContext& c) {
    if (FlowState() == 0) return;
    char line[600];
    std::snprintf(line, sizeof line, "错误信息：%s", c.ErrorText.c_str());
    LogToStore(line, "信息");
    {
        std::lock_guard<std::mutex> g(E().m);
        Put(E().bankCode, sizeof E().bankCode, c.StepCode, sizeof c.StepCode);
        Put(E().frontEndCode, sizeof E().frontEndCode, c.HostAnswerCode, 5);
        Put(E().message, sizeof E().message, c.ErrorText.c_str(), 511);
    }
    ShowPromptMsg(std::string(c.ErrorText.substr(0, 511)).c_str());
}

void SetPayErrorFromReply(const TxnOrderRecord*, const TermTxnResult& r) {
    if (FlowState() == 0) return;
    {
        std::lock_guard<std::mutex> g(E().m);
        Put(E().bankCode, sizeof E().bankCode, r.fixed + TermTxnResult::kSlotResponse, 5);
        Put(E().frontEndCode, sizeof E().frontEndCode, r.fixed + TermTxnResult::kResultCode, 5);
        Put(E().message, sizeof E().message, r.message.c_str(), 511);
    }
    ShowPromptMsg(r.message.substr(0, 511).c_str());
}

void ResetTermTxnResult(TermTxnResult& r) {
    std::memset(r.fixed + 5, 0, 6);    // result code
    std::memset(r.fixed + 11, 0, 20);  // its text
    for (std::size_t slot : {31, 91, 211, 336, 366, 396, 426, 456, 486, 516, 546, 606, 636, 666})
        std::memset(r.fixed + slot, 0, 30);
    std::memset(r.resultCode, 0, sizeof r.resultCode);
    std::memset(r.TransStatus, 0, sizeof r.TransStatus);
    std::memset(r.PaymentType, 0, sizeof r.PaymentType);
    std::memset(r.TransKind, 0, sizeof r.TransKind);
    std::memset(r.PayChannel, 0, sizeof r.PayChannel);
    r.afterTick = 0;
    SetFlowState(0);
    ClearCodes();
}

int SetPayBckInfo(const SaleContext* c, char* block) {
    if (!c || !block) return -1;
    std::memset(block, 0, kPayBackInfoSize);
    auto put = [&](std::size_t at, std::size_t width, const char* text, std::size_t n) {
        std::size_t len = 0;
        while (len < n && len < width - 1 && text[len]) ++len;
        std::memcpy(block + at, text, len);
    };
    put(0, 30, c->orderNo, 20);
    put(146, 5, c->StepCode, 3);
    put(151, 16, c->cupRefNo, 12);
    put(171, 30, c->cupMerchNo, 15);
    put(201, 10, c->cupTermNo, 8);
    put(211, 32, c->cupIssueInst, 32);
    put(243, 32, c->cupRecvInst, 32);
    put(285, 10, c->cupBatchNo, 6);
    put(295, 10, c->cupTermSerial, 6);
    put(305, 14, c->cupAmount, 12);
    return 0;
}

// Read by the exports.
int ReadPayError(char* bankCode5, char* frontEndCode5, char* message512) {
    std::lock_guard<std::mutex> g(E().m);
    if (E().state != 0) {
        if (bankCode5) std::memcpy(bankCode5, E().bankCode, 5);
        if (frontEndCode5) std::memcpy(frontEndCode5, E().frontEndCode, 5);
        if (message512) std::memcpy(message512, E().message, 512);
    }
    return E().state;
}

std::string PayErrorText() {
    std::lock_guard<std::mutex> g(E().m);
    if (E().state == 0) return "0";
    char buf[1200];
    std::snprintf(buf, sizeof buf, "|%s|%s|%s|%s|", StateToText(E().state), E().bankCode, E().frontEndCode,
                  E().message);
    return std::string(buf).substr(0, 511);
}

}  // namespace txncore

#pragma once

// The records that the card flows hand from step to step, and those that the
// payment core and the terminal link exchange. Both libraries compile this one
// header with the same compiler and standard library, so the records with
// string members agree across the boundary; the byte-exact blocks are checked
// with static_assert.

#include <cstddef>
#include <cstdint>
#include <string>

namespace txncore {

using NarrowText = std::string;   // GBK
using WideText = std::u16string;  // UTF-16

// The order of one card flow (the caller's arguments and system parameters).
struct TxnOrderRecord {
    NarrowText frontEndUrl;
    NarrowText institutionNo;  // "CYInstNo"
    WideText callerText;
    WideText merchantNo;      // field 0, "CYMerchNo"
    WideText orderNo;         // field 1, "CYOrderNo"
    std::int64_t amount = 0;  // field 2, fen
    std::uint32_t transType = 0;
    WideText ip;
    std::int32_t port = 0;
    WideText returnUrl;
    WideText merchantName;
    WideText merchantName2;
    WideText cupMerchantNo;
    WideText cupTerminalNo;
    std::int32_t testFlag = 0;
    NarrowText printTemplate;
    std::int32_t posMode = 0;
    WideText keyedCardNo;
    std::uint8_t printOn = 0;
    std::int32_t printMode = 0;
    NarrowText ticketHeader;
    NarrowText ticketFooter;
    WideText additionalField;
    WideText voidedOrderNo;
    NarrowText printBody;
    NarrowText printTail;
    WideText macText;
    NarrowText userName;  // "UserNmae"
    std::uint8_t encPrintData[1024] = {};
    std::int32_t encPrintLength = 0;
    std::int32_t decPrintLength = 0;
};

// What one card flow learns from the terminal and the front end.
struct SaleContext {
    std::int32_t replyKind = 0;
    char HostAnswerCode[6] = {};
    char HostAnswerText[20] = {};
    NarrowText promptText;
    NarrowText ErrorText;
    NarrowText track1, track2, track3;
    std::uint8_t pinBlock[8] = {};
    std::uint8_t icHead[3] = {};
    std::int32_t icDataLength = 0;
    std::uint8_t icData[1024] = {};
    char cardMedium = 0;
    char password1[10] = {}, password2[10] = {}, password3[10] = {};
    char mac[10] = {};
    char merchantNo[30] = {};
    char orderDate[32] = {}, orderTime[32] = {};
    char orderNo[30] = {};
    char outOrderNo[32] = {};
    char voidOrderNo[64] = {};
    // The bank answer group of "CUPData".
    char cupCardNo[32] = {};
    char cupRefNo[20] = {};
    char cupAmount[15] = {};
    char cupBank1[15] = {}, cupBank2[15] = {};
    char cupTermSerial[10] = {};
    char cupVoidTermSerial[10] = {};
    char cupTime[20] = {};
    char cupUserName[32] = {};
    char cupTermNo[10] = {};
    char cupMerchNo[20] = {};
    char cupAuth[10] = {};
    char cupCardExpDate[10] = {};
    char cupBatchNo[10] = {};
    char cupIssueInst[35] = {};
    char cupRecvInst[35] = {};
    char cupExtra[10] = {};
    char balanceText[64] = {};
    std::int32_t printState = 0;
    NarrowText voucherText;
    char StepCode[5] = {};
    char TransStatus[5] = {};
    char PaymentType[30] = {};
    char TransKind[30] = {};
    char PayChannel[30] = {};
    char maskedCardNo[32] = {};
    char cardNo[32] = {};
    NarrowText printData;
    std::int32_t notifyResult = 0;
    std::uint8_t notifyRunning = 0;
    std::uint8_t KeyMode = 0;
    const char* extraData = nullptr;  // not owned
    std::int32_t transKind = 0;
    std::uint8_t customFlag = 0;
    std::int32_t customLength = 0;
    std::uint8_t customData[128] = {};
};

// The terminal identity block that the terminal link fills (312 bytes).
struct TermIdentityEx {
    char terminalNo[8];
    char terminalType[4];
    char softwareVersion[4];
    std::int32_t status;  // 1 filled, -1 no terminal port
    std::uint8_t HdFte[32];
    std::uint8_t BiFte[32];
    std::uint8_t ApFte[32];
    char EquName[64];
    char Sequence[128];
    std::uint8_t keyIndex;
    std::uint8_t offlineCapable;
};
static_assert(sizeof(TermIdentityEx) == 312, "the identity block crosses the library boundary");
static_assert(offsetof(TermIdentityEx, terminalType) == 8 && offsetof(TermIdentityEx, status) == 16);
static_assert(offsetof(TermIdentityEx, BiFte) == 52 && offsetof(TermIdentityEx, ApFte) == 84);
static_assert(offsetof(TermIdentityEx, EquName) == 116 && offsetof(TermIdentityEx, Sequence) == 180);
static_assert(offsetof(TermIdentityEx, keyIndex) == 308 && offsetof(TermIdentityEx, offlineCapable) == 309);
inline constexpr std::size_t kTermIdentitySize = sizeof(TermIdentityEx);

// The result of a dial-up terminal transaction.
struct TermTxnResult {
    static constexpr std::size_t kFixedArea = 696;
    // Named places in the fixed area; the 30-byte slots begin at 31.
    static constexpr std::size_t kResultCode = 5, kResultText = 11, kSlotResponse = 336, kSlotOrderNo = 396,
                                 kSlotVoidOrderNo = 426;
    char fixed[kFixedArea] = {};
    NarrowText message;
    char resultCode[5] = {};
    char TransStatus[5] = {};
    char PaymentType[30] = {};
    char TransKind[30] = {};
    char PayChannel[30] = {};
    std::uint32_t registrationTick = 0;
    std::uint8_t afterTick = 0;  // the one-byte field behind the registration tick
    std::uint8_t flags[3] = {};

    char* Slot(std::size_t offset) { return fixed + offset; }
};

// Given to the terminal link's pass-through command.
struct PassThroughRequest {
    NarrowText operatorNo;                  // "Operator"
    NarrowText businessCode;                // "BiCode"
    NarrowText transCode;                   // "TsType"
    std::uint8_t passControl = 0;           // "TsCtrl" and the first "PrMod"
    std::uint8_t encType = 0;               // "EncType"
    NarrowText orderNo;                     // "OrderNo"
    NarrowText voucherNo;                   // "VOUCHER"
    NarrowText authCode;                    // "AUTH"
    NarrowText referenceNo;                 // "ReferNo"
    NarrowText amount;                      // "Amount"
    NarrowText date;                        // "Date"
    NarrowText voucherNo2;                  // "UCHER"
    NarrowText originalDate;                // "OriDate"
    std::uint8_t authIdFlag = 0;            // "AuthorizaID" when 1
    NarrowText voucherTitle;                // "SpTitle"
    NarrowText voucherBody;                 // "SpBody"
    NarrowText voucherSign;                 // "SpSign"
    NarrowText voucherFooter;               // "SpFooter"
    std::uint8_t printMode = 0;             // a second "PrMod" when not 0
    const std::uint8_t* message = nullptr;  // "ComMsg", not owned
    std::int32_t messageLength = 0;
};

// Filled by the terminal link's pass-through command.
struct PassThroughReply {
    NarrowText businessCode;
    NarrowText transCode;
    std::uint8_t passControl = 0;
    std::uint8_t encType = 0;
    NarrowText orderNo;
    NarrowText cupMerchantNo;  // "UPMerch"
    NarrowText cupTerminalNo;  // "UPTrNu"
    NarrowText voucherNo;
    NarrowText date;
    NarrowText authCode;
    NarrowText referenceNo;
    NarrowText amount;
    NarrowText result;         // "00" on success
    NarrowText cupResponse;    // "UPRes"
    NarrowText resultMessage;  // "Rtmsg"
    NarrowText voucherNo2;
    NarrowText originalDate;
    NarrowText settleDate;
    NarrowText batchNo;
    NarrowText cardNo;
    NarrowText issuer;
    NarrowText acquirer;
    NarrowText time;
    std::string message;  // "ComMsg": owned by the record
    std::int32_t messageLength = 0;
};

// One pass-through export's arguments and answer.
struct PospTxnRecord {
    NarrowText institutionNo;
    NarrowText terminalNo;
    NarrowText merchantNo;
    NarrowText frontEndUrl;
    NarrowText user;
    NarrowText businessCode;
    NarrowText transCode;
    NarrowText passControlText;
    NarrowText text1;
    const char* orderNo = nullptr;  // the caller's text: 14, 16 or 20 characters
    NarrowText orderText;
    NarrowText cupMerchantNo;
    NarrowText cupTerminalNo;
    std::uint8_t authIdFlag = 0;
    char printState[4] = {'9', '9', '9', '9'};
    NarrowText voucherNo, authCode, referenceNo, amount;
    NarrowText cardNo;  // as the swipe read it
    NarrowText currency;
    NarrowText originalDate;
    std::int32_t messageLength = 0;
    std::string message;
    NarrowText voucherTitle, voucherBody, voucherSign, voucherFooter;
    std::int32_t printMode = 0;
    NarrowText frontEndCode;  // two characters of the last relay answer
    NarrowText cupResponse;
    NarrowText resultMessage;
    NarrowText frontEndError;  // the text of the last relay failure
    NarrowText failureText;    // what the failing step showed, for the error state
    char* resultBlock = nullptr;  // the caller's 257 bytes, filled on success
};

// Given to the offline-record commands.
struct OfflineTermRequest {
    static constexpr std::size_t kOkn = 30, kMerchantNo = 42, kTerminalNo = 74, kEid = 90;
    char fixed[104] = {};
    NarrowText downloadDate;  // "DDATE"
    NarrowText downloadTime;  // "DTIME"
    NarrowText text1, text2, text3;
    char changeData[256] = {};  // "CT", NUL-terminated
};

// Filled by the offline-record commands; fixed fields are terminated texts.
struct OfflineTermReply {
    char DID[30] = {};
    char ARN[12] = {};
    char UB[8] = {};
    char UE[8] = {};
    char UN[8] = {};
    char END[16] = {};
    char TSN[12] = {};
    char TDE[20] = {};
    char TTM[12] = {};
    char CSNL[10] = {};
    NarrowText CSN;
    char CNOL[8] = {};
    NarrowText CNO;
    char OAL[4] = {};
    NarrowText OAD;
    char UID[30] = {};
    char OKA[12] = {};
    char Result[6] = {};
    NarrowText message;  // "Rtmsg"
};

// The terminal-management version query.
struct TmsQueryRecord {
    std::int32_t updateLevel = 0;
    NarrowText maker;  // "TMS_PosCompany"
    NarrowText empty;
    NarrowText serial;     // "TMS_Sequence"
    NarrowText equipment;  // "TMS_EquName"
    NarrowText lastVersion;
};

// Copies a text into a fixed field, always terminated.
template <std::size_t N>
void CopyFixed(char (&field)[N], const std::string& text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    field[n] = '\0';
    for (std::size_t i = n + 1; i < N; ++i) field[i] = '\0';
}

// Reads a fixed field up to its first zero.
template <std::size_t N>
std::string ReadFixed(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n]) ++n;
    return std::string(field, n);
}

}  // namespace txncore

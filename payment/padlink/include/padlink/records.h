#pragma once

// Records that cross the boundary between the payment core and the terminal
// link library: both sides build against this header.

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {

struct TermIdentity {
    char termNo[8];
    char type[4];
    char version[4];
    unsigned char apFte[32];
    std::int32_t status;  // 1 filled, -1 no terminal port
    unsigned char offlineCapable;
};

struct TermIdentityEx {
    char termNo[8];
    char type[4];
    char version[4];
    std::int32_t status;
    unsigned char hdFte[32];
    unsigned char biFte[32];
    unsigned char apFte[32];
    char equName[64];
    char sequence[128];
    unsigned char keyIndex;
    unsigned char offlineCapable;
};

struct TermIdentityDpos {
    char merchantNo[30];
    char termNo[30];
    char version[30];
    char field[30];
    char deviceType[30];
    std::int32_t status;
};

}  // extern "C"

// The payment core reads bytes 0-7, 8-11, 53 and 85 of its 312-byte block.
static_assert(offsetof(TermIdentityEx, biFte) + 1 == 53, "BiFte second byte");
static_assert(offsetof(TermIdentityEx, apFte) + 1 == 85, "ApFte second byte");
static_assert(offsetof(TermIdentityEx, keyIndex) == 308, "key index");
static_assert(sizeof(TermIdentityEx) <= 312, "fits the identity block");
static_assert(offsetof(TermIdentity, status) == 48, "TermIdentity layout");
static_assert(offsetof(TermIdentityDpos, status) == 152, "TermIdentityDpos layout");

// Pass-through records: members in the order both libraries rely on; texts are
// GBK narrow strings (the two libraries share one standard library).
struct PassThroughRequest {
    std::string operatorNo;
    std::string businessCode;
    std::string transactionCode;
    std::uint8_t passThroughControl = 0;
    std::uint8_t encryptionType = 0;
    std::string orderNo;
    std::string voucherNo;
    std::string authCode;
    std::string referenceNo;
    std::string amount;
    std::string date;
    std::string secondVoucher;
    std::string originalDate;
    std::uint8_t authorizationIdFlag = 0;
    std::string voucherTitle;
    std::string voucherBody;
    std::string voucherSign;
    std::string voucherFooter;
    std::uint8_t printMode = 0;
    const unsigned char* messageData = nullptr;
    std::int32_t messageLength = 0;
};

struct PassThroughReply {
    std::string businessCode;
    std::string transactionCode;
    std::uint8_t passThroughControl = 0;
    std::uint8_t encryptionType = 0;
    std::string orderNo;
    std::string upMerchantNo;
    std::string upTerminalNo;
    std::string voucherNo;
    std::string date;
    std::string authCode;
    std::string referenceNo;
    std::string amount;
    std::string result;
    std::string upResponse;
    std::string resultMessage;
    std::string secondVoucher;
    std::string originalDate;
    std::string settleDate;
    std::string batchNo;
    std::string cardNo;
    std::string issuer;
    std::string acquirer;
    std::string time;
    unsigned char* messageData = nullptr;  // new[]; the record's user delete[]s it
    std::int32_t messageLength = 0;
};

// Offsets inside the fixed area of OfflineTermRequest.
inline constexpr std::size_t kOfflineOknAt = 30;       // 6 characters
inline constexpr std::size_t kOfflineMerchantAt = 42;  // 15
inline constexpr std::size_t kOfflineTermNoAt = 74;    // 8
inline constexpr std::size_t kOfflineEidAt = 90;       // 4

struct OfflineTermRequest {
    char fixed[104] = {};
    std::string downloadDate;
    std::string downloadTime;
    std::string script;   // "<EScript"
    std::string vk;       // "<EVK"
    std::string wk;       // "<EWK"
    char changeData[512] = {};  // NUL-terminated, sent as "<CT"
};

struct OfflineTermReply {
    char did[30] = {};
    char arn[12] = {};
    char ub[8] = {};
    char ue[8] = {};
    char un[8] = {};
    char end[16] = {};
    char tsn[12] = {};
    char tde[20] = {};
    char ttm[12] = {};
    char csnl[10] = {};
    std::string csn;
    char cnol[8] = {};
    std::string cno;
    char oal[4] = {};
    std::string oad;
    char uid[30] = {};
    char oka[12] = {};
    char result[6] = {};
    std::string message;
};

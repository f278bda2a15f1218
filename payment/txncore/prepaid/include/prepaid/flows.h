#pragma once

// The prepaid-card and offline flows: the card-in and its cache, the four
// requests, sale and void, balance and password, offline download, upload and
// switch. Each export of txncore.so is one call here.

#include <cstdint>
#include <string>

#include "prepaid/cache.h"
#include "prepaid/host.h"

namespace txncore::prepaid {

// ---- the terminal steps --------------------------------------------------------
// 1 found and identified; -1 none or an unsupported type; -10 no port-finding entry.
int FindPrepaidTerminal(PrepaidHost& host, TxnOrderRecord& order, TermIdentityEx& id, PrepaidContext& ctx);
// 1 with the PIN block in `block`; -1 cancelled or failed.
int GetPrepaidPinWithRetries(PrepaidHost& host, TxnOrderRecord& order, PrepaidContext& ctx,
                             std::uint8_t* block);
// 1 read; -1 cancelled or three failed tries; -2 the command refused its arguments.
int ReadPrepaidCardForCardIn(PrepaidHost& host, TxnOrderRecord& order, TermIdentityEx& id, PrepaidContext& ctx,
                             int requestKind, char* cardNoOut);
int SwipePrepaidCardForBalance(PrepaidHost& host, TxnOrderRecord& order, TermIdentityEx& id,
                               PrepaidContext& ctx);
// 1; -1 a PIN entry failed; -2 the two new PINs differ.
int ReadCardAndPinsForPasswordChange(PrepaidHost& host, TxnOrderRecord& order, TermIdentityEx& id,
                                     PrepaidContext& ctx);
int BalanceReadMode(std::uint32_t transType);

// ---- the requests -------------------------------------------------------------
// The store row naming the order whose last prepaid sale went out without an
// answer the client could trust.
inline constexpr const char* kUnknownPrepaidSaleRow = "PrepaidSaleOutcomeUnknown";
// Whether the last prepaid sale request of this thread went out and came back
// with no answer to trust (none, unreadable, or an approval whose MAC fails):
// the card may be charged.
bool PrepaidSaleOutcomeUnknown();
int SendPrepaidSaleRequest(PrepaidHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                           PrepaidContext& ctx, const std::string& jsonParams);
int SendPrepaidBalanceRequest(PrepaidHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                              PrepaidContext& ctx);
int SendPrepaidPasswordRequest(PrepaidHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                               PrepaidContext& ctx);
int SendPrepaidVoidRequest(PrepaidHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                           PrepaidContext& ctx, const std::string& reference);
// The envelope key of the prepaid requests (the sign-in's setting).
void PrepaidEnvelopeKey(sale::SaleHost& host, std::uint8_t key[8]);

// ---- the exports' bodies ------------------------------------------------------
int CardIn(PrepaidHost& host, int mode, int requestKind, const char* url, const char* amount,
           const char* merchantNo, char* cardNoOut);

struct SaleArgs {
    const char* cardNo = nullptr;
    const char* userName = nullptr;
    const char* reference = nullptr;      // stored only
    const char* voidReference = nullptr;  // void: the sale to void (field 62)
    const char* institutionNo = nullptr;
    const char* url = nullptr;
    const char* sysParams = nullptr;
    const char* jsonParams = nullptr;  // sale: field 62
    char* code3 = nullptr;
    int* codeLength = nullptr;
    char* cardNo20 = nullptr;  // void only
};
int StoredvalueSale(PrepaidHost& host, const SaleArgs& a);
int StoredvalueVoid(PrepaidHost& host, const SaleArgs& a);
// 1 posted; -1 merchant number not 15 characters; -2 the post failed.
int UploadPrepaidPrintState(PrepaidHost& host, const TxnOrderRecord& order, const TermIdentityEx& id,
                            PrepaidContext& ctx);
// The 150-byte print-state packet.
std::string PrepaidPrintStatePacket(const TxnOrderRecord& order, const TermIdentityEx& id, int printState,
                                    std::uint32_t tick, const platform::CalendarTime& now);

// The balance query's success value.
inline constexpr int kBalanceAnswered = 1;
int StoredvalueQuery(PrepaidHost& host, const char* userName, const char* reference, const char* institutionNo,
                     const char* url, const char* sysParams);
int StoredvalueChangePassword(PrepaidHost& host, const char* userName, const char* reference,
                              const char* institutionNo, const char* merchantNo, const char* url);

// ---- offline -----------------------------------------------------------------
// The result when the stored sign-in date is "0" (the call ends at once).
inline constexpr int kOfflineSignInSkipped = 1;
// Step failures of the download and the upload (not 0, 1 or 5).
inline constexpr int kOfflineNoAnswer = -3, kOfflineRefused = -4, kOfflineBadMac = -5, kOfflineNoAck = -8;
int OfflineDownload(PrepaidHost& host, const char* text1, const char* deviceCode, const char* merchantNo,
                    const char* text4, const char* institutionNo, const char* url);
int OfflineUpload(PrepaidHost& host, const char* text1, const char* deviceCode, const char* merchantNo,
                  const char* text4, const char* institutionNo, const char* url);
int OfflineChange(PrepaidHost& host, const char* switchCode, const char* deviceCode, const char* merchantNo);
// The offline envelope key: the setting "OfflineEnvelopeKey" (16 hex digits), else the shipped value.
void OfflineEnvelopeKey(sale::SaleHost& host, std::uint8_t key[8]);

}  // namespace txncore::prepaid

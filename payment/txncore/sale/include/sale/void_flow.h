#pragma once

// The void of an earlier bank-card sale, on both roads.

#include "sale/host.h"

namespace txncore::sale {

inline constexpr int kVoidPostSeconds = 300;
// The plain void's reply MAC differs from the one the terminal computes.
inline constexpr int kVoidReplyMacMismatch = -15;

// The store row naming the voided sale whose last void was sent and got no
// readable answer; the next void of that sale is refused once.
inline constexpr const char* kUnknownVoidRow = "VoidOutcomeUnknown";

int SendVoidRequest(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int SendVoidRequest_Enc(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);

// The void request's outcome as the caller must treat it: one that was sent
// and got no readable answer may have voided the sale. Asks about the last
// void request of the calling thread.
bool VoidOutcomeUnknown(int result);

struct VoidArgs {
    const char* userName = nullptr;
    const char* callerSerial = nullptr;
    const char* institutionNo = nullptr;
    const char* frontEndUrl = nullptr;
    const char* sysParams = nullptr;
    char* bankCode3 = nullptr;
    int* bankCodeLength = nullptr;
    char* cardNo20 = nullptr;
};

// 1 voided; -1 terminal; -2 sign-in; -3 keys or card; -4 PIN; -5 request;
// -6 notification; -7 voucher.
int RunBankCardVoid(SaleHost& host, const VoidArgs& args);

}  // namespace txncore::sale

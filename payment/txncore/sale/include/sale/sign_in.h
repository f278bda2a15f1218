#pragma once

// The daily sign-in of the card road: whether today's working keys are at hand,
// loading stored keys into the PIN pad, the "3000" exchange with its retries,
// the trace counter.

#include <cstdint>
#include <string>

#include "sale/host.h"

namespace txncore::sale {

// The day number kept in "YLSignInDate": the UTC date as YYYYMMDD, zero-padded,
// so that no two dates share a number.
int SignInDayNumber(const platform::CalendarTime& utc);

// 0 signed in today (key text and length filled), 1 a sign-in is needed.
int CheckBankSignInDate(SaleHost& host, char* keyText, int& keyLength);
// 1 plain keys loaded, 2 encrypted keys loaded, -1 refused or no text, -2 bad length.
int SendKeysToTerminal(SaleHost& host, const char* keyText, const int& keyLength);
int SendSignInRequest(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx,
                      int timeoutSeconds);
int SignInWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
void ClearBankSignIn(SaleHost& host);
void ClearBankSignIn16(SaleHost& host);
// Three packed BCD bytes of the next trace number ("Serial").
void NextTraceNo(SaleHost& host, std::uint8_t out[3]);

}  // namespace txncore::sale

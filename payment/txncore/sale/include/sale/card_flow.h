#pragma once

// What the card flows (sale, void, model road, dial-up) do alike at their
// start and at a failed end.

#include "sale/host.h"

namespace txncore::sale {

class NotifyBlock;

// The order record's texts from the caller's arguments (null reads as empty)
// and the system-parameter text.
void FillOrderFromCaller(SaleHost& host, TxnOrderRecord& order, const char* userName,
                         const char* callerSerial, const char* institutionNo, const char* frontEndUrl,
                         const char* sysParams);
// A flow that fails after the terminal was reached: card secrets wiped, the
// port closed, flow state -1 and the error published; gives `code`.
int FailCardFlow(SaleHost& host, const TxnOrderRecord& order, SaleContext& ctx, int code);
// The terminal could not be reached: the port closed, flow state -1, step
// code "9999" and the error published; gives -1.
int FailNoTerminal(SaleHost& host, const TxnOrderRecord& order, SaleContext& ctx);
// The day's working keys in the terminal: a sign-in when the stored ones are
// not today's, else the stored ones loaded (KeyMode 1 when they are the fully
// encrypted road's). 1; -2 the sign-in failed; -3 the stored keys did not load.
int MakeWorkingKeysReady(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);

// The caller's bank-code outputs: the first three characters of the step code.
void WriteBankCode(const SaleContext& ctx, char* bankCode3, int* bankCodeLength);

// After the card went through: the print state uploaded, the port closed, the
// caller's bank code and masked card number (20 bytes) written, then the
// notification awaited and its outcome taken into the context.
void HandOverCardResults(SaleHost& host, const TxnOrderRecord& order, const TermIdentityEx& id,
                         SaleContext& ctx, NotifyBlock& notify, char* bankCode3, int* bankCodeLength,
                         char* cardNo20);
// The notification's outcome: nothing reported gives flow state 0 and true;
// otherwise its prompt becomes the error, published and shown (flow state 2).
bool PublishNotifyOutcome(SaleHost& host, const TxnOrderRecord& order, SaleContext& ctx);

}  // namespace txncore::sale

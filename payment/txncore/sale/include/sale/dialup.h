#pragma once

// The dial-up terminal road: registration with the front end, the terminal's
// own transaction, the result upload and the order-state notification.

#include <string>

#include "sale/host.h"

namespace txncore::sale {

struct DialupArgs {
    const char* userName = nullptr;
    const char* callerSerial = nullptr;
    const char* institutionNo = nullptr;
    const char* frontEndUrl = nullptr;
    const char* sysParams = nullptr;
    char* out6 = nullptr;
    int* out7 = nullptr;
    char* out8 = nullptr;  // 20 bytes: result field 15
};

int ConnectDialupTerminal(SaleHost& host, DialupIdentity& id, TermTxnResult& r);
int SendDialupRequest(SaleHost& host, TxnOrderRecord& order, const DialupIdentity& id, TermTxnResult& r);
// 1 approved; -14 a bank answer that is not approval; -1 any other failure.
int RunDialupTransaction(SaleHost& host, TxnOrderRecord& order, const DialupIdentity& id, TermTxnResult& r);
int UploadDialupResult(SaleHost& host, TxnOrderRecord& order, const DialupIdentity& id, TermTxnResult& r);
// The order-state notification of the dial-up form, in the caller's thread:
// 1 accepted; -2 posting failed; -3 reply not JSON; -6 refused or serial
// number mismatch (the text is in r.message). The identity is not read.
int NotifyDialupOrder(SaleHost& host, TxnOrderRecord& order, const DialupIdentity& id, TermTxnResult& r);
// Up to three attempts without a pause: 1, or -1.
int NotifyDialupOrderWithRetries(SaleHost& host, TxnOrderRecord& order, const DialupIdentity& id,
                                 TermTxnResult& r);
std::string TextAfterLastColon(const std::u16string& text);
// Mode 0 the PIN pad, 1 the dial-up terminal: the port opened (remembered in
// "ComPort"), or the last result of the open call.
int OpenStoredComPort(SaleHost& host, int mode);

// 1 approved; -1 terminal; -2 registration or bank refusal; -3 terminal
// transaction; -4 upload; -5 notification.
int RunDialupSale(SaleHost& host, const DialupArgs& args);
int RunDialupVoid(SaleHost& host, const DialupArgs& args);
// The dial-up sale with an order record already filled (the model road).
int RunDialupSaleWith(SaleHost& host, TxnOrderRecord& order, const DialupArgs& args);

}  // namespace txncore::sale

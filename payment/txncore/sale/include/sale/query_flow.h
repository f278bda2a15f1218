#pragma once

// The balance query: the balance is shown on the PIN pad only.

#include "sale/host.h"

namespace txncore::sale {

int SendQueryRequest(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int SendQueryRequest_Enc(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
// "yuan.fen" of the 12 balance digits.
std::string BalanceText(const std::string& digits12);

// 1 shown; -1 terminal; -2 sign-in; -3 keys or card; -4 PIN; -5 request.
int RunBalanceQuery(SaleHost& host, const char* userName, const char* callerSerial, const char* institutionNo,
                    const char* frontEndUrl, const char* merchantNo, char* bankCode3, int* bankCodeLength);

}  // namespace txncore::sale

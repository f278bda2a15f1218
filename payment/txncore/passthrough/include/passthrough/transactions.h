#pragma once

// The pass-through exports' bodies: each checks its arguments, fills a record,
// connects the terminal, runs the engine and turns the outcome into its result.

#include "passthrough/host.h"

namespace txncore::posp {

enum class PospKind { Sale, SaleIc, QuickPay, Void, VoidIc, Reverse, Return, Signin, Query, QueryIc, Settle };

// The union of the exports' arguments; those an export lacks stay null.
struct PospArgs {
    const char* operatorName = nullptr;
    const char* url = nullptr;
    const char* institutionNo = nullptr;
    const char* merchantNo = nullptr;
    const char* terminalNo = nullptr;
    const char* businessCode = nullptr;
    const char* amount = nullptr;
    const char* currency = nullptr;
    const char* orderNo = nullptr;
    const char* orderText = nullptr;
    const char* priorVoucher = nullptr;
    const char* priorReference = nullptr;
    const char* priorDate = nullptr;
    char* result = nullptr;  // the caller's 257-byte block
    int flag = 0;            // large amount (POSP_Sale); only the low byte counts
};

int RunPospExport(PospHost& host, PospKind kind, const PospArgs& args);

// The reprint: a reversal first, then the receipt texts of the order through
// the relay (type "22"), printed on the terminal. 1, -99, -9, -2, -3, -5, -4.
int RunPospReprint(PospHost& host, const PospArgs& args);

}  // namespace txncore::posp

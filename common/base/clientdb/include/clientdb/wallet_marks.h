#pragma once

// Wallet payments whose outcome a page may not have seen: a row of table
// "QrOutcomeUnknown" is written, durably, before a request that can make the
// wallet charge goes out, and released once the page knows what became of
// it. A row left behind (the process died, the last query was lost) is looked
// up before the same sale is paid again.

#include <string>
#include <string_view>
#include <vector>

#include "clientdb/client_db.h"

namespace clientdb {

struct WalletMark {
    std::string OrderNo, Amount, PayWay, OutOrderNo;  // PayWay as the paid row takes it ("4" to "7")
};

// 0, or -1 (the lock or the statement failed), -2 without a connection.
// Inside a caller's StoreBatch the write joins its transaction.
int MarkWalletPayment(CClientDb& db, const WalletMark& mark);
int ReleaseWalletPayment(CClientDb& db, std::string_view OrderNo);
// The rows left, oldest first; an empty list when there is no table yet.
std::vector<WalletMark> WalletMarks(CClientDb& db);

}  // namespace clientdb

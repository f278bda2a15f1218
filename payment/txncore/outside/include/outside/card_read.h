#pragma once

// The card read of an outside cashier: a read on a worker thread while the
// caller's amount text is watched; a changed amount restarts the read, an
// amount of zero cancels it.

#include <atomic>
#include <cstdint>
#include <functional>

#include "sale/card_steps.h"
#include "sale/host.h"

namespace txncore::outside {

inline constexpr std::int64_t kMaxAmountFen = 999999999999LL;
// Decimal fen from 0 to kMaxAmountFen; false otherwise (sign, letters, 13 digits).
bool ParseAmountText(const char* text, std::int64_t& fen);

// The caller's text as it is now (at most 32 characters), read byte by byte so
// that a caller may change it from another thread.
std::string SnapshotAmountText(const char* text);

// One read on the worker: fills the job, sets the result, then clears busy.
// `cancel` turns 255 when the watcher no longer wants the read.
using CardReader = std::function<void(sale::CardReadJob& job, const std::atomic<int>& cancel)>;
// The terminal link's read (sendgettrack); it cannot be interrupted, so a
// cancelled read is awaited to its end.
CardReader TerminalCardReader(sale::SaleHost& host);

// How often the watcher looks at the amount text while a read runs.
inline constexpr std::uint32_t kAmountWatchMs = 10;

// 1 tracks, clear and masked card number in the context; -1 otherwise (the
// error text tells why).
int ReadCardWatchingAmount(sale::SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                           SaleContext& ctx, const char* amountText, const CardReader& reader);

}  // namespace txncore::outside

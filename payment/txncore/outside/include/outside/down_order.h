#pragma once

// The order information of a merchant's terminal fetched from the front end
// ("4004", answered "4014") and handed back unchanged.

#include "sale/host.h"

namespace txncore::outside {

// The caller's buffer holds at least this many bytes: the order text is copied
// up to kDownOrderMax characters and terminated.
inline constexpr std::size_t kDownOrderBuffer = 4096;
inline constexpr std::size_t kDownOrderMax = kDownOrderBuffer - 1;
inline constexpr int kDownOrderPostSeconds = 300;

struct DownOrderArgs {
    const char* url = nullptr;
    const char* institutionNo = nullptr;
    const char* merchantNo = nullptr;
    const char* terminalNo = nullptr;
    const char* businessCode = nullptr;
    const char* query = nullptr;
};

// 1 copied; -2 post failed; -3 not JSON; -4 not "4014"; -5 serial; -6 refused;
// -7/-8/-9 institution, merchant, terminal echo; -10 no OrderInfo; -11 an
// OrderInfo longer than kDownOrderMax; -1 an argument or the buffer missing.
// Each failure shows its text; the buffer is then untouched.
int DownloadOrderInfo(sale::SaleHost& host, const DownOrderArgs& a, char* out);

}  // namespace txncore::outside

#pragma once

// The offline order number of card payments: "Z", the terminal number in
// base 36 (6), the year's last digit, month, day, hour (one base-36 character
// each), minute and second (two each), "0". Unique per terminal and second.

#include <string>

#include "passthrough/host.h"
#include "platform/clock.h"

namespace txncore::posp {

inline constexpr std::size_t kOfflineOrderLength = 16;

// `value` in base 36 (0-9, A-Z), right-aligned in `width` '0's; false when it
// needs more digits.
bool Base36(unsigned long value, std::size_t width, std::string& out);

// The number for a stored "CYTerminal" value at that time. 0 made; -1 to -7
// the part that would not fit (see OfflineCreateOrder).
int MakeOfflineOrderNumber(const std::string& storedTerminal, const platform::CalendarTime& at, std::string& out);

// The export's body: writes the 16 characters without a terminator. 0 made,
// -1 no buffer or the terminal part too long, -2 ... -7 a date part too long.
int OfflineCreateOrder(PospHost& host, char* buffer);

}  // namespace txncore::posp

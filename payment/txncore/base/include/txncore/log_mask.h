#pragma once

// Hides secrets in texts bound for the event log: card numbers (a run of 13-19
// digits that passes the Luhn check keeps its first six and last four), card
// tracks (digits, '=' or 'D', digits) and keys, PIN blocks or MACs in hex (a run
// of 16 or more hex digits mixing letters and digits).

#include <string>
#include <string_view>

namespace txncore {

std::string MaskSecrets(std::string_view text);

}  // namespace txncore

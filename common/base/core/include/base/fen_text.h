#pragma once

#include <string>

// An amount in yuan as the 12-digit fen text of order records: the digits
// before the point and exactly two after it (missing ones 0), right-aligned
// with leading zeros (12.34 gives 000000001234, 8 gives 000000000800).
std::string AmountToFen12(const std::string& yuan);

#pragma once

#include <optional>
#include <string>

struct HostContext;

// The T+0 answer of the payment core: flag (1), first amount (12 digits in
// fen), second amount (12), L1 (3), first text (L1), first code (2), L2 (3),
// fee tip (L2), closing code (2).
struct T0Answer {
    bool enabled = false;  // the flag is "1"
    std::string amount1;   // "%.2lf" of the fen / 100
    std::string amount2;
    std::string length1;  // the three digits as sent
    std::string text1;
    std::string code1;
    std::string length2;
    std::string feeTip;
    std::string closingCode;
};
// nullopt when a field would lie past the end of the answer or a length or
// amount is not made of digits.
std::optional<T0Answer> ParseT0Answer(const std::string& answer);

// The figures of a parsed answer into the host record's T+0 slots (quotas 0
// and 1, state code 2, lengths 3 and 5, text 4, fee tip, closing code); the
// flag is left to the caller.
void StoreT0Figures(const T0Answer& t, HostContext& host);

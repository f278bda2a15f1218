/*
 * Copies log text while starring out card numbers, track data and long mixed hex strings. The scan
 * takes each unbroken run of hex characters and tests it first as a track, then as a mix of
 * letters and digits, then as a card number. Whatever matches none is copied as it stands, and the
 * output is as long as the input.
 */
#include "txncore/log_mask.h"

namespace txncore {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexLetter(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isHex(char c) {
    return isDigit(c) || isHexLetter(c);
}

bool luhn(std::string_view digits) {
    int sum = 0;
    bool twice = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        // Nine comes off a two-digit double: 8 gives 16, counted as 7.
        if (twice) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// First six and last four of a card number, stars between.
void appendMaskedPan(std::string& out, std::string_view pan) {
    // Needs at least 10 digits, or size() - 10 wraps round; the callers pass 12 or more.
    out.append(pan.substr(0, 6));
    out.append(pan.size() - 10, '*');
    out.append(pan.substr(pan.size() - 4));
}

}  // namespace

std::string MaskSecrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isHex(text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        std::size_t j = i;
        bool letters = false, digits = false;
        while (j < text.size() && isHex(text[j])) {
            letters |= isHexLetter(text[j]);
            digits |= isDigit(text[j]);
            ++j;
        }
        const std::string_view run = text.substr(i, j - i);
        // A track: the account number, a separator, then the rest of the track.
        std::size_t pan = 0;
        while (pan < run.size() && isDigit(run[pan])) ++pan;
        const bool dSeparated = pan < run.size() && (run[pan] == 'D' || run[pan] == 'd');
        const bool eqSeparated = pan == run.size() && j < text.size() && text[j] == '=';
        // Tested before the mixed case, which would star a D-separated track whole.
        if (pan >= 12 && pan <= 19 && (dSeparated || eqSeparated)) {
            // A 'D' is itself hex, so the run already reaches past it; '=' ended the run and is
            // stepped over.
            std::size_t end = dSeparated ? j : j + 1;
            while (end < text.size() && (isDigit(text[end]) || text[end] == '=')) ++end;
            appendMaskedPan(out, run.substr(0, pan));
            out.append(end - i - pan, '*');
            i = end;
            continue;
        }
        if (run.size() >= 16 && letters && digits) {
            out.append(run.size(), '*');
        } else if (!letters && run.size() >= 13 && run.size() <= 19 && luhn(run)) {
            appendMaskedPan(out, run);
        } else {
            out.append(run);
        }
        i = j;
    }
    return out;
}

}  // namespace txncore

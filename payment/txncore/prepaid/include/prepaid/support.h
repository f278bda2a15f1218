#pragma once

// Small steps the prepaid and offline flows share.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codec/iso8583_fields.h"
#include "prepaid/cache.h"
#include "prepaid/host.h"

namespace txncore::prepaid {

inline int AmountLo(std::int64_t fen) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(fen) & 0xFFFFFFFFu));
}
inline int AmountHi(std::int64_t fen) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(fen) >> 32));
}

// Wipes what a buffer held (an empty one has no storage to wipe).
inline void WipeBytes(std::vector<std::uint8_t>& v) {
    if (!v.empty()) explicit_bzero(v.data(), v.size());
}

// The terminal's MAC of a text (the encrypted command when asked); 1 with the
// 8 bytes at the start of `mac` (16 bytes), else the command's failure.
int TerminalMac(PrepaidHost& host, bool encrypted, const std::string& text, std::uint8_t* mac);

// Fields 37, 12, 13, 11 and (when asked) 54 of a reply into the context.
void KeepReplyFields(sale::SaleHost& host, const codec::CIso8583Fields& reply, bool withBalance,
                     PrepaidContext& ctx);

// The answer code's user text (the service number from the settings); an
// unknown code leaves `text` as it was. "A0" also forgets the 8-byte keys.
void SignInAnswerTextFor(PrepaidHost& host, int kind, const std::string& code, std::string& text);

// A failure of a flow: the port closed, the error state -1 (or `state`) with
// the context's codes and text published.
void ReportFailure(PrepaidHost& host, const TxnOrderRecord& order, PrepaidContext& ctx, const char* stepCode,
                   int state = -1);

// "SignInDate"'s day number for today.
int TodayNumber(sale::SaleHost& host);

}  // namespace txncore::prepaid

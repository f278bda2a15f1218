#pragma once

// The byte packet of the 4001 relay: the request the terminal's data travels
// in, and the reader of the front end's answer. Integers are 4-byte
// little-endian, texts ASCII without terminators.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "txncore/records.h"

namespace txncore::posp {

inline constexpr std::size_t kRelayHeadSize = 218;  // up to the extra text
inline constexpr std::size_t kAnswerTextsAt = 142;  // title length byte

// The record's fields that must fit the packet: 0 when they do, else the
// relay's code (4 type, 5 business code, 6/7 UnionPay numbers, 8 merchant,
// 9 terminal or card number, 10 order number).
int CheckRelayFields(const PospTxnRecord& rec);

// Whether the order text travels with this transaction type (sales 14 and 6).
bool CarriesOrderText(int transType);

// The whole packet, length field included, for a record that passed
// CheckRelayFields. `tick` is the machine's tick count in milliseconds.
std::string BuildRelayPacket(const PospTxnRecord& rec, std::uint64_t tick, const platform::CalendarTime& now);

// What the engine reads of an answer packet.
struct RelayAnswer {
    std::string code;  // front-end answer code, up to 2 characters
    std::string text;  // answer text, up to 16 characters
    std::string title, body, sign, footer;
    std::string terminalData;
};

// Reads a decoded answer and matches it to the record. 0 accepted; -7 the
// length field disagrees with the size, or a part (receipt texts, terminal
// data) reaches past the answer; -11 merchant number, -12 terminal number,
// -13 business code not the record's.
int ReadRelayAnswer(const std::string& packet, const std::string& merchantNo, const std::string& terminalNo,
                    const std::string& businessCode, RelayAnswer& out);

}  // namespace txncore::posp

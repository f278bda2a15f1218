#pragma once
// The logistics host's ISO 8583 layout as the host writes and reads it: a
// packed type, one 8-byte bitmap, fields 2-64 laid out by a 128-row table
// (field 128 travels as bit 64). Written from the layout alone, apart from the
// control's codec.

#include <map>
#include <optional>
#include <string>

namespace sim::logistics {

struct Message {
    std::string type;                    // four digits
    std::map<int, std::string> stored;   // each field as stored: packed bytes or text, padded
    std::map<int, int> lengths;          // digits (packed rows) or bytes (text rows)

    // Cut to the row's maximum, padded to it when fixed: packed left rows with
    // blanks (0 nibbles), packed right rows with '0', text rows with blanks on
    // the row's side. False for a field outside 2-128.
    bool setText(int n, const std::string& text);
    // The value as text, blanks trimmed both ends; nothing when absent.
    std::optional<std::string> text(int n) const;
};

std::string Pack(const Message& m);
// Nothing for input that ends inside a field, a prefix that is not decimal or
// over the row's maximum, or values over 1024 stored bytes in all.
std::optional<Message> Unpack(const std::string& in);

}  // namespace sim::logistics

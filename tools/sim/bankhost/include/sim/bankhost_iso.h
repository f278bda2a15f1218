#pragma once
// The front-end host's side of the ISO 8583 road, written from the wire format
// alone: the named-field layout (cashier variant, field 55 packed) and the
// 51-byte envelope with its single-DES body. It shares no code with the
// control's codec, so tests may set one against the other.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace sim::iso {

using Bytes = std::string;  // raw bytes

// One message: the type and each field's bytes as they travel (no length prefix).
// A packed variable field also keeps its digit count, which its prefix carries.
struct Message {
    std::string type;  // four characters, "0800"
    std::map<int, Bytes> fields;
    std::map<int, int> digits;  // packed variable fields only

    // The field from text as the control's codec takes it: packed fields two
    // characters a byte (hex digits, others as 0), fixed ones left-aligned with
    // 0 nibbles or blanks behind; fields 29-31 cannot be set.
    void setText(int n, const std::string& text);
    void setBytes(int n, const Bytes& bytes);
    bool has(int n) const { return fields.count(n) != 0; }
    Bytes get(int n) const;
};

// Packed message; nothing when a field cannot be written (29-31, over 4096 bytes).
std::optional<Bytes> Pack(const Message& m);
// Nothing for input that ends inside a field, a field 29-31 or a bad prefix.
std::optional<Message> Unpack(const Bytes& in);

// The 49 header bytes behind the two length bytes, as the host reads them.
struct Envelope {
    std::string terminal;  // 8 characters
    std::string type;      // 4
    std::string trace;     // 6 digits
    int bodyLength = 0;    // before enciphering
};

// Two length bytes, the header, the body enciphered under the 8-byte key (zero fill).
Bytes Wrap(const Envelope& head, const Bytes& body, const std::array<std::uint8_t, 8>& key);
// The frame without its two length bytes: the header read and the body deciphered
// and cut to the header's length; nothing when the frame is under 49 bytes or
// its length digits say more than it holds.
std::optional<std::pair<Envelope, Bytes>> Unwrap(const Bytes& frame, const std::array<std::uint8_t, 8>& key);

// Single DES in ECB over whole blocks (the input is a multiple of 8 bytes).
Bytes Des(const std::array<std::uint8_t, 8>& key, const Bytes& in, bool encrypt);

}  // namespace sim::iso

// Fuzz target: a front end's reply frame through the envelope unwrap and the
// ISO 8583 unpack at byte 6, as the prepaid requests read it. Must never crash
// or read past the input.
#include <cstddef>
#include <cstdint>

#include "codec/iso_field_table.h"
#include "prepaid/message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t key[8] = {0x3B, 0x7A, 0x19, 0xC5, 0xE2, 0xD4, 0x80, 0x6F};
    // The first byte picks deciphered or taken as it is, so the unpack sees both.
    if (size == 0) return 0;
    std::vector<std::uint8_t> plain;
    if (data[0] & 1) {
        plain = txncore::prepaid::UnwrapPrepaidReply(key, data + 1, size - 1);
    } else {
        plain.assign(data + 1, data + size);
    }
    codec::CIsoFieldTable table;
    codec::CIso8583Fields reply(&table);
    if (plain.size() > 6 && reply.Unpack(plain.data(), plain.size(), 6)) {
        if (const codec::IsoFieldValue* f54 = reply.Field(54); f54 && f54->data)
            (void)txncore::prepaid::DecodeField54(f54->data, static_cast<std::size_t>(f54->held));
        (void)txncore::prepaid::ReplyMacMatches(key, reply.Field(64));
    }
    return 0;
}

// Opens arbitrary bytes as a host reply, then unpacks the body as the sign-in does.
// The same bytes also go through as the deciphered body of a reply framed with the
// key (what a host that holds the key sends): the DES step alone would hide every
// body from the unpacker, and the frame must give back the bytes it took.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/iso_envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t key[24] = {1, 2, 3, 4, 5, 6, 7, 8};
    static const std::uint8_t second[8] = {};
    static codec::CIsoEnvelope env("12345678", "123456789012345", second, "0080", key);
    std::vector<std::uint8_t> body(size + 8);
    const std::size_t n = env.Unwrap(data, size, body.data(), body.size());
    if (n) (void)env.Reply().Unpack(body.data(), n, 0);

    std::vector<std::uint8_t> frame(size + 8 + codec::kEnvelopePrefix + codec::kEnvelopeHeader);
    const std::size_t framed = env.Wrap("0810", data, size, true, frame.data(), frame.size());
    if (!framed) return 0;
    const std::size_t opened = env.Unwrap(frame.data(), framed, body.data(), body.size());
    if (opened < size || std::memcmp(body.data(), data, size) != 0) __builtin_trap();
    (void)env.Reply().Unpack(body.data(), opened, 0);
    return 0;
}

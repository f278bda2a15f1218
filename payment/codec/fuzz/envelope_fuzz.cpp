// Opens arbitrary bytes as a host reply, then unpacks the body as the sign-in does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/iso_envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t key[24] = {1, 2, 3, 4, 5, 6, 7, 8};
    static const std::uint8_t second[8] = {};
    static codec::CIsoEnvelope env("12345678", "123456789012345", second, "0080", key);
    std::vector<std::uint8_t> body(size + 8);
    const std::size_t n = env.Unwrap(data, size, body.data(), body.size());
    if (n) (void)env.Reply().Unpack(body.data(), n, 0);
    return 0;
}

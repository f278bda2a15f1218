// Fuzz target: the balance field of a prepaid reply, any length and content.
#include <cstddef>
#include <cstdint>

#include "prepaid/message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)txncore::prepaid::DecodeField54(data, size);
    return 0;
}

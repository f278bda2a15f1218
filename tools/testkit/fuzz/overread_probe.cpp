// A target that reads one byte past every input shorter than its 16-byte seed:
// the replay driver must hand each cut input over in a block of its exact size,
// so that AddressSanitizer sees the read (the probe's test expects its report).
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n) {
    if (n < 16) {
        volatile std::uint8_t past = d[n];
        (void)past;
    }
    return 0;
}

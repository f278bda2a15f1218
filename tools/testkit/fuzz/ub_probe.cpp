// A target with undefined behaviour on every mutated input: UBSan must stop the
// replay at its first report (the probe's test fails if the driver gets to its
// closing line).
#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n) {
    if (n == 16 && d[0] == '0' && d[15] == 'f') return 0;  // the seed itself
    volatile int big = INT_MAX;
    volatile int sum = big + static_cast<int>(n + 1);
    (void)sum;
    return 0;
}

// Feeds arbitrary bytes to the GIF reader and composer; they must never crash
// or read outside the data. Built with -fsanitize=fuzzer under clang, otherwise
// with the suite's replay driver (seeds and their mutations, under ASan).
#include <cstddef>
#include <cstdint>

#include "commonui/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gif::Decoder d;
    if (!d.Load(data, size)) return 0;
    gif::Composer comp;
    comp.Reset(d.Width(), d.Height());
    for (int i = 0; i < 8; ++i)
        if (auto f = d.NextFrame()) comp.Apply(*f);
    return 0;
}

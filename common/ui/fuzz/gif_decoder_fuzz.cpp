// Feeds arbitrary bytes to the GIF reader and composer; they must never crash
// or read outside the data. Build with -fsanitize=fuzzer (clang), or link the
// replay driver below with GIF_FUZZ_REPLAY to run the files given as arguments.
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

#ifdef GIF_FUZZ_REPLAY
#include <fstream>
#include <iterator>
#include <vector>
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    return 0;
}
#endif

// Runs a libFuzzer entry point without libFuzzer (GCC has none): each seed file, then
// random mutations of the seeds.   <program> [-runs=N] <seed folder>...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// An exact-size copy, so that reading one byte too far leaves the block.
void feed(const Bytes& b) {
    // An empty input still gets a one-byte block but is passed on with size 0. The copy is skipped
    // then, as data() of an empty vector may be null.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[b.empty() ? 1 : b.size()]);
    if (!b.empty()) std::memcpy(exact.get(), b.data(), b.size());
    LLVMFuzzerTestOneInput(exact.get(), b.size());
}

Bytes mutated(const std::vector<Bytes>& seeds, std::mt19937& rng) {
    Bytes b = seeds.empty() ? Bytes{} : seeds[rng() % seeds.size()];
    static const std::uint8_t marks[] = {'"', ':', ',', '{', '}', '\\', 0x00, 0xB0, 0xFF, ' '};
    // One to four changes are applied in turn: cut the tail, overwrite a byte, insert one or erase
    // one. The empty checks keep the modulo from dividing by zero; once the input is empty, an
    // insertion is the one change that still acts.
    for (int step = 1 + static_cast<int>(rng() % 4); step > 0; --step) {
        const unsigned kind = rng() % 4;
        if (kind == 0 && !b.empty()) b.resize(rng() % b.size());
        if (kind == 1 && !b.empty()) b[rng() % b.size()] = marks[rng() % sizeof marks];
        if (kind == 2)
            b.insert(b.begin() + static_cast<long>(b.empty() ? 0 : rng() % b.size()),
                     marks[rng() % sizeof marks]);
        if (kind == 3 && !b.empty()) b.erase(b.begin() + static_cast<long>(rng() % b.size()));
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 5000;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-runs=", 0) == 0) {
            // Text that is not a number yields 0, so the seeds alone are run.
            runs = std::atol(a.c_str() + 6);
            continue;
        }
        // Takes the files directly in the folder; a folder that cannot be opened throws and ends
        // the program.
        for (const auto& e : std::filesystem::directory_iterator(a)) {
            std::ifstream f(e.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    }
    for (const auto& s : seeds) feed(s);
    // The fixed start value repeats the same mutations as long as the seeds load in the same
    // order, which directory_iterator leaves unspecified.
    std::mt19937 rng(1);
    for (long i = 0; i < runs; ++i) feed(mutated(seeds, rng));
    std::printf("%zu seeds, %ld mutations: no fault\n", seeds.size(), runs);
    return 0;
}

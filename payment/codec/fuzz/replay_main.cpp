// Runs a fuzz entry point without libFuzzer: every file of the seed folders,
// then mutations of them (flips, cuts, splices, random bytes) for a while.
//   <program> [-runs=N] [-seed=S] <seed folder>...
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

void run(const Bytes& b) {
    // A copy of exactly the input's size, so that an over-read leaves the block.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[b.size() ? b.size() : 1]);
    if (!b.empty()) std::memcpy(exact.get(), b.data(), b.size());
    LLVMFuzzerTestOneInput(exact.get(), b.size());
}

Bytes mutate(const std::vector<Bytes>& seeds, std::mt19937& rng) {
    Bytes b = seeds.empty() ? Bytes{} : seeds[rng() % seeds.size()];
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 6) {
            case 0:  // flip a bit
                if (!b.empty()) b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            case 1:  // cut
                if (!b.empty()) b.resize(rng() % b.size());
                break;
            case 2:  // set a byte to something interesting
                if (!b.empty()) {
                    static const std::uint8_t odd[] = {0x00, 0xFF, 0x80, 0x99, 0x9A, 0x7F, 0x01};
                    b[rng() % b.size()] = odd[rng() % sizeof odd];
                }
                break;
            case 3: {  // append random bytes
                const std::size_t n = rng() % 64;
                for (std::size_t i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(rng()));
                break;
            }
            case 4:  // splice in another seed's tail
                if (!seeds.empty()) {
                    const Bytes& o = seeds[rng() % seeds.size()];
                    if (!o.empty())
                        b.insert(b.end(), o.begin() + static_cast<long>(rng() % o.size()), o.end());
                }
                break;
            default: {  // all random
                b.assign(rng() % 300, 0);
                for (auto& x : b) x = static_cast<std::uint8_t>(rng());
            }
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 5000;
    unsigned seed = 1;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-runs=", 0) == 0) {
            runs = std::atol(a.c_str() + 6);
        } else if (a.rfind("-seed=", 0) == 0) {
            seed = static_cast<unsigned>(std::atol(a.c_str() + 6));
        } else {
            for (const auto& e : std::filesystem::directory_iterator(a)) {
                if (!e.is_regular_file()) continue;
                std::ifstream f(e.path(), std::ios::binary);
                seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            }
        }
    }
    for (const auto& s : seeds) run(s);
    std::mt19937 rng(seed);
    for (long i = 0; i < runs; ++i) run(mutate(seeds, rng));
    std::printf("%zu seeds, %ld mutated inputs: no fault\n", seeds.size(), runs);
    return 0;
}

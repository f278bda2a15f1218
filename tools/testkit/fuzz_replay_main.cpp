// Without libFuzzer (GCC has none): replays every seed, then mutations of them
// (bit flips, cuts, inserted, erased and odd bytes, spliced tails).
//   <program> [-runs=N] [-seed=S] <seed file or folder>...
// N mutations (20000 unless told), from the random seed S (fixed, so that a
// failure comes back on the next run). Every input is copied into a block of
// its exact size, so that a read one byte past its end leaves the block.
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n);

namespace {

using Bytes = std::vector<std::uint8_t>;

void feed(const Bytes& b) {
    // new[] of zero bytes still gives a block that no byte of may be read.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[b.size()]);
    if (!b.empty()) std::memcpy(exact.get(), b.data(), b.size());
    LLVMFuzzerTestOneInput(exact.get(), b.size());
}

void load(const std::filesystem::path& p, std::vector<Bytes>& seeds) {
    if (std::filesystem::is_directory(p)) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(p))
            if (e.is_regular_file()) load(e.path(), seeds);
        return;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read seed %s\n", p.string().c_str());
        std::exit(2);
    }
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes mutate(const std::vector<Bytes>& seeds, std::mt19937& rng) {
    static const std::uint8_t odd[] = {0x00, 0x01, 0x7F, 0x80, 0x99, 0x9A, 0xB0, 0xFF, '<',
                                       '>',  '&',  '"',  '\\', ' ',  ':',  ',',  '{',  '}'};
    Bytes v = seeds[rng() % seeds.size()];
    for (int e = 1 + static_cast<int>(rng() % 4); e > 0; --e) {
        const std::size_t at = v.empty() ? 0 : rng() % v.size();
        switch (rng() % 7) {
            case 0:
                if (!v.empty()) v[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            case 1:
                if (!v.empty()) v.resize(at);
                break;
            case 2:
                v.insert(v.begin() + static_cast<long>(at), static_cast<std::uint8_t>(rng()));
                break;
            case 3:
                if (!v.empty()) v.erase(v.begin() + static_cast<long>(at));
                break;
            case 4:
                if (!v.empty()) v[at] = odd[rng() % sizeof odd];
                break;
            case 5: {
                const Bytes& o = seeds[rng() % seeds.size()];
                if (!o.empty()) v.insert(v.end(), o.begin() + static_cast<long>(rng() % o.size()), o.end());
                break;
            }
            default:
                if (!v.empty()) v[at] = static_cast<std::uint8_t>(rng());
                break;
        }
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 20000;
    unsigned long seed = 12345;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-runs=", 0) == 0)
            runs = std::strtol(a.c_str() + 6, nullptr, 10);
        else if (a.rfind("-seed=", 0) == 0)
            seed = std::strtoul(a.c_str() + 6, nullptr, 10);
        else
            load(a, seeds);
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds given\n");
        return 2;
    }
    for (const auto& s : seeds) feed(s);
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    for (long round = 0; round < runs; ++round) feed(mutate(seeds, rng));
    std::printf("replayed %zu seeds and %ld mutations\n", seeds.size(), runs);
    return 0;
}

// Without libFuzzer: replays the seed files given on the command line, then
// mutates them (bit flips, cuts, inserted bytes) a few thousand times.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n);

int main(int argc, char** argv) {
    std::vector<std::vector<std::uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) seeds.push_back({});
    for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
    std::mt19937 rng(12345);
    for (int round = 0; round < 20000; ++round) {
        auto v = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
                case 0:
                    if (!v.empty()) v[rng() % v.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                    break;
                case 1:
                    if (!v.empty()) v.resize(rng() % v.size());
                    break;
                case 2:
                    v.insert(v.begin() + static_cast<long>(v.empty() ? 0 : rng() % v.size()),
                             static_cast<std::uint8_t>(rng()));
                    break;
                default:
                    if (!v.empty()) v[rng() % v.size()] = static_cast<std::uint8_t>(rng());
                    break;
            }
        }
        LLVMFuzzerTestOneInput(v.data(), v.size());
    }
    std::printf("replayed %zu seeds and 20000 mutations\n", seeds.size());
    return 0;
}

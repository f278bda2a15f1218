// A typical 0200 sale: fields 2, 3, 4, 11, 14, 22, 25, 26, 35, 36, 41, 42, 49,
// 52, 53, 60, 64. Items per second are messages per second on one core;
// BM_MemcpySale copies the packed message's bytes, the limit for the others.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "codec/iso8583_fields.h"

namespace {

const std::uint8_t kPin[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const std::uint8_t kMac[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

// The caller holds each text's length, as a builder of strings does.
template <std::size_t N>
void set(codec::CIso8583Fields& m, int n, const char (&text)[N]) {
    m.SetFieldText(n, text, N - 1);
}

void fillSale(codec::CIso8583Fields& m) {
    m.Clear();
    m.SetMessageType("0200");
    set(m, 2, "6222021234567890128");
    set(m, 3, "000000");
    set(m, 4, "000000012345");
    set(m, 11, "000123");
    set(m, 14, "2512");
    set(m, 22, "021");
    set(m, 25, "00");
    set(m, 26, "12");
    set(m, 35, "6222021234567890128D25121010000012345");
    set(m, 36, "996222021234567890128D1561560000000000000003000000214000025120D000000000000D000000000000D00000000");
    set(m, 41, "12345678");
    set(m, 42, "123456789012345");
    set(m, 49, "156");
    m.SetFieldData(52, kPin, 8);
    set(m, 53, "2600000000000000");
    set(m, 60, "22000123000500");
    m.SetFieldData(64, kMac, 8);
}

void BM_PackSale(benchmark::State& state) {
    const codec::CIsoFieldTable table;
    codec::CIso8583Fields msg(&table);
    fillSale(msg);
    std::uint8_t out[codec::kIsoMaxMessage];
    for (auto _ : state) {
        const int n = msg.Pack(false, out, sizeof out);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PackSale);

void BM_BuildAndPackSale(benchmark::State& state) {
    const codec::CIsoFieldTable table;
    codec::CIso8583Fields msg(&table);
    std::uint8_t out[codec::kIsoMaxMessage];
    for (auto _ : state) {
        fillSale(msg);
        const int n = msg.Pack(false, out, sizeof out);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_BuildAndPackSale);

void BM_UnpackSale(benchmark::State& state) {
    const codec::CIsoFieldTable table;
    codec::CIso8583Fields msg(&table);
    fillSale(msg);
    std::vector<std::uint8_t> wire(codec::kIsoMaxMessage);
    wire.resize(static_cast<std::size_t>(msg.Pack(false, wire.data(), wire.size())));
    codec::CIso8583Fields reply(&table);
    for (auto _ : state) {
        const bool ok = reply.Unpack(wire.data(), wire.size(), 0);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_UnpackSale);

std::vector<std::uint8_t> packedSale(const codec::CIsoFieldTable& table) {
    codec::CIso8583Fields msg(&table);
    fillSale(msg);
    std::vector<std::uint8_t> wire(codec::kIsoMaxMessage);
    wire.resize(static_cast<std::size_t>(msg.Pack(false, wire.data(), wire.size())));
    return wire;
}

void BM_MemcpySale(benchmark::State& state) {
    const codec::CIsoFieldTable table;
    const std::vector<std::uint8_t> wire = packedSale(table);
    std::uint8_t out[codec::kIsoMaxMessage];
    for (auto _ : state) {
        benchmark::DoNotOptimize(wire.data());
        std::memcpy(out, wire.data(), wire.size());
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MemcpySale);

// What a reply's reader does: unpack, then every field present as text.
template <typename Read>
void unpackAndReadEvery(benchmark::State& state, Read read) {
    const codec::CIsoFieldTable table;
    const std::vector<std::uint8_t> wire = packedSale(table);
    codec::CIso8583Fields reply(&table);
    for (auto _ : state) {
        const bool ok = reply.Unpack(wire.data(), wire.size(), 0);
        benchmark::DoNotOptimize(ok);
        const std::uint8_t* bitmap = reply.Bitmap();
        const int bitmapBytes = bitmap[0] & 0x80 ? 16 : 8;
        for (int at = 0; at < bitmapBytes; ++at)
            for (unsigned bits = at == 0 ? bitmap[0] & 0x7Fu : bitmap[at]; bits;) {
                const int k = __builtin_clz(bits) - 24;
                bits &= ~(0x80u >> k);
                read(reply, 8 * at + k + 1);
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_UnpackSaleAndEveryText(benchmark::State& state) {
    std::string text;
    unpackAndReadEvery(state, [&](const codec::CIso8583Fields& reply, int n) {
        (void)reply.GetFieldText(n, text);
        benchmark::DoNotOptimize(text.data());
    });
}
BENCHMARK(BM_UnpackSaleAndEveryText);

// The same for a reader that only looks at each text: views, no copies.
void BM_UnpackSaleAndEveryTextView(benchmark::State& state) {
    unpackAndReadEvery(state, [](const codec::CIso8583Fields& reply, int n) {
        const std::string_view text = reply.FieldText(n);
        benchmark::DoNotOptimize(text.data());
    });
}
BENCHMARK(BM_UnpackSaleAndEveryTextView);

}  // namespace

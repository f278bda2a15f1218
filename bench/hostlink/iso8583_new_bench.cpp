#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>
#include <string>

#include "hostlink/iso8583_new.h"

namespace {

using brisko::CISO8583_NEW;
using brisko::IsoTableMessage;

struct Field {
    int n;
    const char* v;
};

// A filled logistics 0200 and a 0210 reply.
const Field kRequest[] = {
    {0, "0200"},
    {2, "6222021234567890123"},
    {3, "190000"},
    {4, "000000012345"},
    {11, "000123"},
    {22, "021"},
    {25, "00"},
    {26, "06"},
    {35, "6222021234567890123=49121010000000000"},
    {36, "996222021234567890123=1561560000000000001003000000010000049120=000000000000=000000000000=0000000000000"},
    {41, "T1234567"},
    {42, "123456789012345"},
    {46, "RECHARGE 0001 STORE 12"},
    {49, "156"},
    {52, "\x11\x22\x33\x44\x55\x66\x77\x88"},
    {53, "2600000000000000"},
    {60, "22000001000600"},
    {62, "CARD=9001234567890123;OPER=01"},
    {63, "001"},
    {64, "MAC12345"},
};
const Field kReply[] = {
    {0, "0210"},  {2, "6222021234567890123"}, {3, "190000"},  {4, "000000012345"}, {11, "000123"},
    {12, "120000"}, {13, "1227"}, {37, "123456789012"}, {39, "00"}, {41, "T1234567"}, {42, "123456789012345"},
    {49, "156"},  {62, "BALANCE=000000123456"}, {64, "MAC12345"},
};

template <std::size_t N>
void fill(const CISO8583_NEW& c, IsoTableMessage& m, const Field (&fields)[N]) {
    std::memset(&m, 0, sizeof m);
    for (const Field& f : fields) (void)c.SetField(m, f.n, f.v, int(std::strlen(f.v)));
}

void PackFilled0200(benchmark::State& state) {
    CISO8583_NEW c;
    static IsoTableMessage m;
    fill(c, m, kRequest);
    std::uint8_t out[4096];
    for (auto _ : state) benchmark::DoNotOptimize(c.Pack(out, sizeof out, m));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PackFilled0200);

void SetAndPack0200(benchmark::State& state) {
    CISO8583_NEW c;
    static IsoTableMessage m;
    std::uint8_t out[4096];
    // A caller holds its texts with their lengths: measured before the clock.
    int lengths[std::size(kRequest)];
    for (std::size_t i = 0; i < std::size(kRequest); ++i) lengths[i] = int(std::strlen(kRequest[i].v));
    for (auto _ : state) {
        c.ClearFields(m);
        for (std::size_t i = 0; i < std::size(kRequest); ++i)
            (void)c.SetField(m, kRequest[i].n, kRequest[i].v, lengths[i]);
        benchmark::DoNotOptimize(c.Pack(out, sizeof out, m));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SetAndPack0200);

// What the control's recharge request from a bank card builds (its 0200 with
// the fields it sets, at their usual lengths): the record cleared whole, the
// type written in place, the fields, a pack with the MAC's placeholder for the
// terminal to MAC, then the MAC and the pack that goes out. Field 62 is the
// member block of a card with only a second track: 63 bytes, then each
// track's length byte and track, then 56 zeros.
void BuildAndPackAsTheControl0200(benchmark::State& state) {
    CISO8583_NEW c;
    static IsoTableMessage m;
    std::uint8_t out[2048];
    const std::string track2 = "6222021234567890123=49121010000000000";
    std::string member(63, '\0');
    member.replace(0, 15, "123456789012345");
    member.replace(15, 8, "T1234567");
    member.replace(23, 2, "02");
    member.replace(38, 5, "01021");
    member.replace(43, 19, track2.substr(0, 19));
    member += '\0';
    member += char(track2.size());
    member += track2;
    member += '\0';
    member += std::string(56, '0');
    const Field fields[] = {
        {2, "622202*********0123"}, {3, "700000"}, {4, "000000012345"}, {11, "000123"}, {22, "021"},
        {25, "00"}, {26, "06"}, {35, track2.c_str()}, {36, kRequest[9].v /* the third track above */}, {41, "T1234567"},
        {42, "123456789012345"}, {46, "111"}, {49, "156"}, {52, "\x11\x22\x33\x44\x55\x66\x77\x88"},
        {53, "2600000000000000"}, {60, "6700000100050"}, {62, member.c_str()},
        {63, "\x88\x77\x66\x55\x44\x33\x22\x11"}, {64, "00000000"},
    };
    int lengths[std::size(fields)];
    for (std::size_t i = 0; i < std::size(fields); ++i)
        lengths[i] = fields[i].n == 62 ? int(member.size()) : int(std::strlen(fields[i].v));
    for (auto _ : state) {
        std::memset(&m, 0, sizeof m);
        c.ClearFields(m);
        std::memcpy(m.msgType, "0200", 5);
        for (std::size_t i = 0; i < std::size(fields); ++i) (void)c.SetField(m, fields[i].n, fields[i].v, lengths[i]);
        const int n = c.Pack(out, sizeof out, m);
        benchmark::DoNotOptimize(n);
        (void)c.SetField(m, 64, "1A2B3C4D", 8);
        benchmark::DoNotOptimize(c.PackNewMac(out, sizeof out, n, m));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BuildAndPackAsTheControl0200);

void Unpack0210(benchmark::State& state) {
    CISO8583_NEW c;
    static IsoTableMessage m, r;
    fill(c, m, kReply);
    std::uint8_t in[4096];
    const int n = c.Pack(in, sizeof in, m);
    for (auto _ : state) benchmark::DoNotOptimize(c.Unpack(in, std::size_t(n), r));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Unpack0210);

// Unpack the reply, then `read` its texts into one buffer.
template <typename Read>
void unpackAndRead(benchmark::State& state, Read read) {
    CISO8583_NEW c;
    static IsoTableMessage m, r;
    fill(c, m, kReply);
    std::uint8_t in[4096];
    const int n = c.Pack(in, sizeof in, m);
    char text[1024];
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.Unpack(in, std::size_t(n), r));
        read(c, r, text, sizeof text);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// A reader of every field present, walking all the record's slots.
void Unpack0210AndEveryText(benchmark::State& state) {
    unpackAndRead(state, [](const CISO8583_NEW& c, const IsoTableMessage& r, char* text, std::size_t size) {
        for (int f = 2; f <= 128; ++f)
            if (r.slots[f - 1].present) benchmark::DoNotOptimize(c.GetField(r, f, text, size));
    });
}
BENCHMARK(Unpack0210AndEveryText);

// What the control's reply reader does: each field it wants by its number,
// here every field the reply holds, with no walk over the absent slots.
void Unpack0210AndEveryNamedText(benchmark::State& state) {
    unpackAndRead(state, [](const CISO8583_NEW& c, const IsoTableMessage& r, char* text, std::size_t size) {
        for (std::size_t i = 1; i < std::size(kReply); ++i)
            benchmark::DoNotOptimize(c.GetField(r, kReply[i].n, text, size));
    });
}
BENCHMARK(Unpack0210AndEveryNamedText);

// The limit for the others: a copy of the packed request's bytes.
void MemcpyPacked0200(benchmark::State& state) {
    CISO8583_NEW c;
    static IsoTableMessage m;
    fill(c, m, kRequest);
    std::uint8_t in[4096], out[4096];
    const int n = c.Pack(in, sizeof in, m);
    for (auto _ : state) {
        benchmark::DoNotOptimize(in);
        std::memcpy(out, in, std::size_t(n));
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MemcpyPacked0200);

}  // namespace

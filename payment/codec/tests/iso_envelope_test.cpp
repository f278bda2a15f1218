#include "codec/iso_envelope.h"

#include <gtest/gtest.h>
#include <openssl/des.h>

#include <cstring>
#include <string>
#include <vector>

using namespace codec;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Test keys only.
const std::uint8_t kKeyBlock[24] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1, 2, 2, 2, 2,
                                    2,    2,    2,    2,    3,    3,    3,    3,    3, 3, 3, 3};
const std::uint8_t kSecond[8] = {9, 9, 9, 9, 9, 9, 9, 9};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
Bytes opensslEcb(const Bytes& in, bool encrypt) {
    DES_cblock key;
    std::memcpy(key, kKeyBlock, 8);
    DES_key_schedule ks;
    DES_set_key_unchecked(&key, &ks);
    Bytes out(in.size());
    for (std::size_t i = 0; i < in.size(); i += 8) {
        DES_cblock a, b;
        std::memcpy(a, in.data() + i, 8);
        DES_ecb_encrypt(&a, &b, &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(out.data() + i, b, 8);
    }
    return out;
}
#pragma GCC diagnostic pop

Bytes body(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

}  // namespace

TEST(IsoEnvelope, WrapsA33ByteBody) {
    CIsoEnvelope env("12345678901", "123456789012345", kSecond, "0080", kKeyBlock);
    const Bytes data = body(33);
    Bytes frame(200);
    ASSERT_EQ(env.Wrap("0800", data.data(), data.size(), true, frame.data(), frame.size()), 91u);
    frame.resize(91);
    const std::string header(frame.begin() + 2, frame.begin() + 51);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 7), (Bytes{0x00, 0x59, 0x60, 0x00, 0x80, 0x00, 0x00}));
    EXPECT_EQ(header.substr(5, 6), "441133");
    EXPECT_EQ(header.substr(11, 8), "12345678");
    EXPECT_EQ(header.substr(19, 4), "0800");
    EXPECT_EQ(header.substr(23, 6), "000000");
    EXPECT_EQ(header.substr(29, 8), "12345678");
    EXPECT_EQ(header.substr(37, 7), std::string(7, '\0'));
    EXPECT_EQ(header.substr(44, 5), "03300");

    Bytes padded = data;
    padded.resize(40, 0);
    EXPECT_EQ(Bytes(frame.begin() + 51, frame.end()), opensslEcb(padded, true));
}

TEST(IsoEnvelope, WholeBlocksAndTraceNumbers) {
    CIsoEnvelope env("ABCDEFGH", "M", kSecond, "0080", kKeyBlock);
    const Bytes data = body(40);
    Bytes frame(200);
    ASSERT_EQ(env.Wrap("0200", data.data(), 40, true, frame.data(), frame.size()), 91u);
    EXPECT_EQ(std::string(frame.begin() + 46, frame.begin() + 49), "040");
    (void)env.Wrap("0200", data.data(), 40, true, frame.data(), frame.size());
    ASSERT_EQ(env.Wrap("0200", data.data(), 40, true, frame.data(), frame.size()), 91u);
    EXPECT_EQ(std::string(frame.begin() + 25, frame.begin() + 31), "000002");

    // Plain bodies go as they are.
    ASSERT_EQ(env.Wrap("0200", data.data(), 33, false, frame.data(), frame.size()), 84u);
    EXPECT_EQ(Bytes(frame.begin() + 51, frame.begin() + 84), Bytes(data.begin(), data.begin() + 33));
}

TEST(IsoEnvelope, TraceCounterWrapsAfter999999) {
    CIsoEnvelope env("T", "M", kSecond, "0080", kKeyBlock);
    for (int i = 0; i < 999999; ++i) (void)env.NextTraceText();
    EXPECT_EQ(env.NextTraceText(), "999999");
    EXPECT_EQ(env.NextTraceText(), "000000");
}

TEST(IsoEnvelope, WrapRefusesWhatItCannotFrame) {
    CIsoEnvelope env("T", "M", kSecond, "0080", kKeyBlock);
    const Bytes data = body(1000);
    Bytes frame(2000);
    EXPECT_EQ(env.Wrap("0200", data.data(), 1000, true, frame.data(), frame.size()), 0u);  // 3 digits only
    EXPECT_EQ(env.Wrap("0200", data.data(), 0, true, frame.data(), frame.size()), 0u);
    EXPECT_EQ(env.Wrap("0200", data.data(), 33, true, frame.data(), 90), 0u);  // output one byte short
    EXPECT_EQ(env.Wrap("0200", data.data(), 999, true, frame.data(), frame.size()), 1051u);
}

TEST(IsoEnvelope, UnwrapDeciphersBothForms) {
    for (IsoVariant v : {IsoVariant::CashierControl, IsoVariant::PaymentCore}) {
        SCOPED_TRACE(v == IsoVariant::PaymentCore ? "payment core" : "cashier control");
        CIsoEnvelope env("12345678", "M", kSecond, "0080", kKeyBlock, v);
        const Bytes data = body(33);
        Bytes frame(200);
        const std::size_t n = env.Wrap("0800", data.data(), 33, true, frame.data(), frame.size());
        ASSERT_EQ(n, 91u);
        // The payment core is handed the reply with its length prefix in front.
        const std::size_t from = v == IsoVariant::PaymentCore ? 0 : 2;
        Bytes out(64, 0xAA);
        ASSERT_EQ(env.Unwrap(frame.data() + from, n - from, out.data(), out.size()), 40u);
        Bytes want = data;
        want.resize(40, 0);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 40), want);

        // A partial last block is deciphered as if zero-filled.
        ASSERT_EQ(env.Unwrap(frame.data() + from, n - from - 3, out.data(), out.size()), 40u);
        Bytes cut(frame.begin() + 51, frame.begin() + 88);
        cut.resize(40, 0);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 40), opensslEcb(cut, false));

        const std::size_t header = 49 + (2 - from);
        EXPECT_EQ(env.Unwrap(frame.data() + from, header, out.data(), out.size()), 0u);
        EXPECT_EQ(env.Unwrap(frame.data() + from, n - from, out.data(), 39), 0u);  // output too small
        EXPECT_EQ(env.Unwrap(nullptr, 91, out.data(), out.size()), 0u);
    }
}

TEST(IsoEnvelope, OwnsTheTableAndBothMessages) {
    CIsoEnvelope env("T", "M", kSecond, "0080", kKeyBlock, IsoVariant::CashierControl);
    EXPECT_EQ(env.Table().Field(55)->packing, IsoPacking::Bcd);
    env.Request().SetMessageType("0800");
    env.Request().SetFieldText(3, "960000");
    std::uint8_t packed[64];
    const int n = env.Request().Pack(false, packed, sizeof packed);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(env.Reply().Unpack(packed, static_cast<std::size_t>(n), 0));
    EXPECT_EQ(env.Reply().GetFieldText(3).value(), "960000");
}

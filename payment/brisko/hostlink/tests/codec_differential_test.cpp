// Random messages of both ISO 8583 layouts, packed and unpacked by the control's
// codecs and by the host simulator's own, which were written apart: the bytes
// and the values read back must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codec/iso8583_fields.h"
#include "codec/iso_field_table.h"
#include "hostlink/iso8583_new.h"
#include "sim/bankhost_iso.h"
#include "sim/bankhost_logistics.h"

namespace {

std::string Hex(const std::string& b) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : b) out += {d[c >> 4], d[c & 15]};
    return out;
}

struct Random {
    std::mt19937 gen;
    explicit Random(unsigned seed) : gen(seed) {}
    int upTo(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    std::string of(const std::string& alphabet, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += alphabet[std::size_t(upTo(0, int(alphabet.size()) - 1))];
        return s;
    }
    // Any byte but NUL: texts travel NUL-terminated; GBK bytes included.
    std::string text(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char(upTo(1, 255));
        return s;
    }
    std::vector<int> fields(const std::vector<int>& from, int count) {
        std::set<int> chosen;
        while (int(chosen.size()) < count) chosen.insert(from[std::size_t(upTo(0, int(from.size()) - 1))]);
        return {chosen.begin(), chosen.end()};
    }
};

const char* const kTypes[] = {"0800", "0810", "0100", "0110", "0200", "0210"};

TEST(CodecDifferential, NamedFieldLayoutOfTheCashierControl) {
    const codec::CIsoFieldTable table(codec::IsoVariant::CashierControl);
    std::vector<int> settable;
    for (int n = 2; n <= 128; ++n)
        if (table.Field(n)->lenKind != codec::IsoLenKind::Unsupported) settable.push_back(n);
    Random rnd(8583);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        codec::CIso8583Fields ours(&table);
        sim::iso::Message theirs;
        const char* type = kTypes[round % 6];
        ours.SetMessageType(type);
        theirs.type = type;
        std::vector<std::string> texts;
        const auto chosen = rnd.fields(settable, rnd.upTo(1, 14));
        texts.reserve(chosen.size());
        for (int n : chosen) {
            const codec::IsoFieldDef& def = *table.Field(n);
            const bool fixed = def.lenKind == codec::IsoLenKind::Fixed;
            const int most = fixed ? def.maxLength : std::min(def.maxLength, 60);
            // Fixed fields also get shorter texts (filled out); '=' and 'x' are not hex.
            const int len = rnd.upTo(1, most);
            texts.push_back(def.packing == codec::IsoPacking::Bcd ? rnd.of("0123456789ABCDEFabcdef=x", len)
                                                                   : rnd.text(len));
            ours.SetFieldText(n, texts.back().c_str());
            theirs.setText(n, texts.back());
        }
        std::uint8_t packed[codec::kIsoMaxMessage];
        const int size = ours.Pack(false, packed, sizeof packed);
        const auto simPacked = sim::iso::Pack(theirs);
        ASSERT_GT(size, 0);
        ASSERT_TRUE(simPacked);
        const std::string bytes(reinterpret_cast<char*>(packed), std::size_t(size));
        ASSERT_EQ(Hex(bytes), Hex(*simPacked));

        codec::CIso8583Fields back(&table);
        ASSERT_TRUE(back.Unpack(packed, std::size_t(size), 0));
        const auto simBack = sim::iso::Unpack(bytes);
        ASSERT_TRUE(simBack);
        EXPECT_STREQ(back.MessageType(), type);
        EXPECT_EQ(simBack->type, type);
        for (int n = 2; n <= 128; ++n) {
            const codec::IsoFieldValue* v = back.Field(n);
            ASSERT_EQ(v != nullptr, simBack->has(n)) << n;
            if (!v) continue;
            EXPECT_EQ(Hex(std::string(reinterpret_cast<const char*>(v->data), std::size_t(v->size))),
                      Hex(simBack->get(n)))
                << n;
            EXPECT_EQ(Hex(simBack->get(n)), Hex(theirs.get(n))) << n;
        }
    }
}

// Every field (packed or plain; fixed, LL or LLL) at the lengths where the
// set's cases part: empty, one, odd, a block of sixteen and one either side,
// the maximum, one over it and the prefix's own limit, set with its length
// given and NUL-ended.
TEST(CodecDifferential, NamedFieldsAtTheirEdgeLengths) {
    const codec::CIsoFieldTable table(codec::IsoVariant::CashierControl);
    std::set<std::pair<int, int>> kinds;
    Random rnd(6301);
    for (int n = 2; n <= 128; ++n) {
        const codec::IsoFieldDef& def = *table.Field(n);
        if (def.lenKind == codec::IsoLenKind::Unsupported) continue;
        kinds.insert({int(def.packing), int(def.lenKind)});
        const int limit = def.lenKind == codec::IsoLenKind::LLVar ? 99 : def.lenKind == codec::IsoLenKind::LLLVar ? 999 : 0;
        std::vector<int> lengths = {0, 1, 2, 3, 15, 16, 17, def.maxLength - 1, def.maxLength, def.maxLength + 1};
        if (limit && limit > def.maxLength + 1) lengths.push_back(limit);
        for (const int len : lengths) {
            if (len < 0 || (limit && len > limit)) continue;
            SCOPED_TRACE(::testing::Message() << "field " << n << " length " << len);
            const std::string text = def.packing == codec::IsoPacking::Bcd ? rnd.of("0123456789ABCDEFabcdef=", len) : rnd.text(len);
            codec::CIso8583Fields given(&table), ended(&table);
            sim::iso::Message theirs;
            given.SetMessageType("0200");
            ended.SetMessageType("0200");
            theirs.type = "0200";
            given.SetFieldText(n, text.data(), text.size());
            ended.SetFieldText(n, text.c_str());
            theirs.setText(n, text);
            std::uint8_t a[codec::kIsoMaxMessage], b[codec::kIsoMaxMessage];
            const int size = given.Pack(false, a, sizeof a);
            ASSERT_EQ(ended.Pack(false, b, sizeof b), size);
            const auto simPacked = sim::iso::Pack(theirs);
            ASSERT_GT(size, 0);
            ASSERT_TRUE(simPacked);
            const std::string bytes(reinterpret_cast<char*>(a), std::size_t(size));
            EXPECT_EQ(Hex(bytes), Hex(std::string(reinterpret_cast<char*>(b), std::size_t(size))));
            EXPECT_EQ(Hex(bytes), Hex(*simPacked));
            EXPECT_EQ(given.FieldText(n), ended.FieldText(n));
        }
    }
    EXPECT_EQ(kinds.size(), 6u);  // every kind was met
}

TEST(CodecDifferential, LogisticsLayout) {
    const brisko::CISO8583_NEW codec;
    std::vector<int> fields;
    for (int n = 2; n <= 128; ++n) fields.push_back(n);  // 65-127 are stored but never packed
    Random rnd(27130);
    auto msg = std::make_unique<brisko::IsoTableMessage>();
    auto back = std::make_unique<brisko::IsoTableMessage>();
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::memset(msg.get(), 0, sizeof *msg);
        sim::logistics::Message theirs;
        const char* type = kTypes[round % 6];
        ASSERT_EQ(codec.SetField(*msg, 0, type, 4), 0);
        theirs.type = type;
        for (int n : rnd.fields(fields, rnd.upTo(1, 12))) {
            const brisko::IsoTableEntry& row = brisko::IsoTableFields[std::size_t(n - 1)];
            const bool packedRow = row.packing == brisko::IsoPacking::BcdLeft || row.packing == brisko::IsoPacking::BcdRight;
            // Now and then a text over the row's maximum, which both cut.
            const int most = std::min<int>(int(row.max) + 3, 60);
            const std::string text = packedRow ? rnd.of("0123456789=D", rnd.upTo(1, most))
                                               : rnd.of(" !#%&*+-./0123456789:;<=>?@ABCXYZ[]_abcxyz{}~", rnd.upTo(1, most));
            ASSERT_EQ(codec.SetField(*msg, n, text.data(), int(text.size())), 0) << n;
            ASSERT_TRUE(theirs.setText(n, text));
        }
        std::uint8_t packed[4096];
        const int size = codec.Pack(packed, sizeof packed, *msg);
        ASSERT_GT(size, 0);
        const std::string bytes(reinterpret_cast<char*>(packed), std::size_t(size));
        ASSERT_EQ(Hex(bytes), Hex(sim::logistics::Pack(theirs)));

        std::memset(back.get(), 0, sizeof *back);
        ASSERT_EQ(codec.Unpack(packed, std::size_t(size), *back), 0);
        const auto simBack = sim::logistics::Unpack(bytes);
        ASSERT_TRUE(simBack);
        for (int n = 2; n <= 128; ++n) {
            char out[2048];
            const int got = codec.GetField(*back, n, out, sizeof out);
            const auto simText = simBack->text(n);
            ASSERT_EQ(got >= 0, simText.has_value()) << n;
            // Field 128 comes back as field 64 with its zero bytes: read as a C text on both sides.
            if (simText) {
                EXPECT_EQ(std::string(out), std::string(simText->c_str())) << n;
            }
        }
    }
}

// Replies the host cuts short are refused by both unpackers alike.
TEST(CodecDifferential, CutMessagesAreRefusedByBoth) {
    sim::logistics::Message m;
    m.type = "0210";
    for (const auto& [n, text] : std::vector<std::pair<int, std::string>>{
             {2, "6222021234567890123"}, {11, "123"}, {39, "00"}, {60, "1234567890123"}, {62, "RESULT TEXT"}})
        m.setText(n, text);
    const std::string whole = sim::logistics::Pack(m);
    const brisko::CISO8583_NEW codec;
    auto back = std::make_unique<brisko::IsoTableMessage>();
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::memset(back.get(), 0, sizeof *back);
        EXPECT_EQ(codec.Unpack(reinterpret_cast<const std::uint8_t*>(whole.data()), cut, *back), -1);
        EXPECT_FALSE(sim::logistics::Unpack(whole.substr(0, cut)));
    }
    std::memset(back.get(), 0, sizeof *back);
    EXPECT_EQ(codec.Unpack(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size(), *back), 0);
}

}  // namespace

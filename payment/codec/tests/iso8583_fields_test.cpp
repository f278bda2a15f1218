#include "codec/iso8583_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "hex_file.h"

using namespace codec;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes packed(CIso8583Fields& m, bool mac = false) {
    Bytes out(kIsoMaxMessage);
    const int n = m.Pack(mac, out.data(), out.size());
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

const std::uint8_t kPin[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const std::uint8_t kMac[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const std::uint8_t kAbc[3] = {'A', 'B', 'C'};

// The hand-made sample: texts, or bytes where `bytes` is given.
const struct SampleField {
    int n;
    const char* text;
    const std::uint8_t* bytes;
    int length;
} kSample[] = {
    {2, "6222021234567890123", nullptr, 0}, {3, "000000", nullptr, 0},
    {4, "000000001234", nullptr, 0},        {11, "000123", nullptr, 0},
    {22, "021", nullptr, 0},                {35, "6222021234567890123D2512", nullptr, 0},
    {36, "9962220212345D1", nullptr, 0},    {41, "12345678", nullptr, 0},
    {42, "123456789012345", nullptr, 0},    {44, "AB12", nullptr, 0},
    {48, "ABCDEF", nullptr, 0},             {49, "156", nullptr, 0},
    {52, nullptr, kPin, 8},                 {60, "22000001000", nullptr, 0},
    {62, nullptr, kAbc, 3},                 {100, "12345678901", nullptr, 0},
    {128, nullptr, kMac, 8},
};

void setSample(CIso8583Fields& m, const SampleField& f) {
    if (f.bytes) m.SetFieldData(f.n, f.bytes, f.length);
    else m.SetFieldText(f.n, f.text);
}

void fillSample(CIso8583Fields& m) {
    m.SetMessageType("0200");
    for (const SampleField& f : kSample) setSample(m, f);
}

class IsoMessage : public ::testing::Test {
protected:
    CIsoFieldTable table_;
    CIso8583Fields msg_{&table_};
};

}  // namespace

TEST_F(IsoMessage, PacksTheHandMadeSampleByteForByte) {
    fillSample(msg_);
    const Bytes golden = ReadHexFile(SUITE_SOURCE_DIR "/payment/codec/tests/data/sale_0200_both_bitmaps.hex");
    ASSERT_EQ(golden.size(), 143u);
    EXPECT_EQ(packed(msg_), golden);
}

TEST_F(IsoMessage, UnpacksTheSampleIntoEveryField) {
    const Bytes golden = ReadHexFile(SUITE_SOURCE_DIR "/payment/codec/tests/data/sale_0200_both_bitmaps.hex");
    // The message sits at an offset behind other bytes; deciphered bodies end in zero padding.
    Bytes framed(5 + golden.size() + 6, 0);
    std::fill(framed.begin(), framed.begin() + 5, 0xEE);
    std::copy(golden.begin(), golden.end(), framed.begin() + 5);
    ASSERT_TRUE(msg_.Unpack(framed.data(), framed.size(), 5));
    EXPECT_STREQ(msg_.MessageType(), "0200");
    const struct {
        int field;
        const char* text;
    } fields[] = {
        {2, "62220212345678901230"},
        {3, "000000"},
        {4, "000000001234"},
        {11, "000123"},
        {22, "021"},
        {35, "6222021234567890123=2512"},
        {36, "9962220212345=10"},
        {41, "12345678"},
        {42, "123456789012345"},
        {44, "AB12"},
        {48, "ABCDEF"},
        {49, "156"},
        {52, "0123456789ABCDEF"},
        {60, "22000001000"},
        {62, "414243"},
        {100, "12345678901"},
        {128, "1122334455667788"},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        EXPECT_EQ(msg_.GetFieldText(f.field).value_or("<none>"), f.text);
    }
    EXPECT_FALSE(msg_.GetFieldText(5).has_value());
    // And it packs back to the same bytes.
    EXPECT_EQ(packed(msg_), golden);
}

TEST_F(IsoMessage, PacksTheSignInExample) {
    msg_.SetMessageType("0800");
    msg_.SetFieldText(3, "960000");
    msg_.SetFieldText(11, "000123");
    msg_.SetFieldText(41, "ABCDEFGH");
    msg_.SetFieldText(42, "123456789012345");
    Bytes want = {0x08, 0x00, 0x20, 0x20, 0x00, 0x00, 0x00, 0xC0,
                  0x00, 0x00, 0x96, 0x00, 0x00, 0x00, 0x01, 0x23};
    for (char c : std::string("ABCDEFGH123456789012345")) want.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(packed(msg_), want);
    EXPECT_EQ(want.size(), 39u);
}

TEST_F(IsoMessage, LengthPrefixesAndPadding) {
    msg_.SetMessageType("0800");
    const Bytes six(6, 'x');
    msg_.SetFieldData(62, six.data(), 6);
    Bytes p = packed(msg_);
    ASSERT_EQ(p.size(), 2u + 8 + 2 + 6);
    EXPECT_EQ(p[10], 0x00);
    EXPECT_EQ(p[11], 0x06);

    const Bytes long123(123, 'y');
    msg_.SetFieldData(62, long123.data(), 123);
    p = packed(msg_);
    EXPECT_EQ(p[10], 0x01);
    EXPECT_EQ(p[11], 0x23);

    msg_.Clear();
    msg_.SetMessageType("0200");
    msg_.SetFieldText(4, "100");  // digits stand left-aligned
    msg_.SetFieldText(49, "1");   // a short fixed plain text is filled with blanks
    p = packed(msg_);
    EXPECT_EQ(Bytes(p.begin() + 10, p.end()), (Bytes{0x10, 0, 0, 0, 0, 0, '1', ' ', ' '}));
}

TEST_F(IsoMessage, FieldsAbove64BringTheSecondBitmap) {
    msg_.SetMessageType("0800");
    msg_.SetFieldText(70, "001");
    const Bytes p = packed(msg_);
    ASSERT_EQ(p.size(), 2u + 16 + 3);
    EXPECT_EQ(p[2] & 0x80, 0x80);
    EXPECT_EQ(p[2 + 8], 0x04);  // field 70: byte 8, bit 6
}

TEST_F(IsoMessage, PackFailures) {
    Bytes out(kIsoMaxMessage, 0xAA);
    EXPECT_EQ(msg_.Pack(false, out.data(), out.size()), kIsoPackMissing);  // no type
    msg_.SetMessageType("0200");
    msg_.SetFieldText(3, "000000");
    EXPECT_EQ(msg_.Pack(true, out.data(), out.size()), kIsoPackMissing);  // MAC flag, no field 64
    EXPECT_EQ(out[0], 0xAA);                                              // nothing written

    CIso8583Fields m(&table_);
    m.SetMessageType("0200");
    m.SetFieldText(30, "12345678");  // kind 1 is ignored
    EXPECT_FALSE(m.Field(30));
    std::uint8_t bitmap[16] = {};
    CIso8583Fields::SetBit(bitmap, 30);
    EXPECT_TRUE(CIso8583Fields::TestBit(bitmap, 0, 30));

    m.SetFieldData(52, kPin, 4);  // shorter than its fixed field
    EXPECT_EQ(m.Pack(false, out.data(), out.size()), kIsoPackMissing);
    m.SetFieldData(52, kPin, 8);
    const Bytes big(200, 'z');
    m.SetFieldData(44, big.data(), 100);  // LLVAR carries at most 99
    EXPECT_EQ(m.Pack(false, out.data(), out.size()), kIsoPackTooLong);
    m.SetFieldData(44, big.data(), 10);
    EXPECT_EQ(m.Pack(false, out.data(), 5), kIsoPackTooLong);  // output too small
    EXPECT_GT(m.Pack(false, out.data(), out.size()), 0);

    // Past 4096 bytes.
    const Bytes huge(999, 'h');
    for (int f : {46, 47, 56, 57, 58}) m.SetFieldData(f, huge.data(), 999);
    EXPECT_EQ(m.Pack(false, out.data(), out.size()), kIsoPackTooLong);
}

TEST_F(IsoMessage, UnpackRejectsShortLongAndMalformedInput) {
    fillSample(msg_);
    const Bytes good = packed(msg_);
    CIso8583Fields r(&table_);
    // Every truncation fails rather than reading past the end.
    for (std::size_t n = 1; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(r.Unpack(cut.data(), cut.size(), 0));
    }
    EXPECT_TRUE(r.Unpack(good.data(), good.size(), 0));
    EXPECT_FALSE(r.Unpack(good.data(), good.size(), good.size()));  // offset at the end
    EXPECT_FALSE(r.Unpack(nullptr, 10, 0));

    const struct {
        const char* why;
        Bytes msg;
    } bad[] = {
        {"field 30 is kind 1", {0x02, 0x00, 0x00, 0x00, 0x00, 0x04, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"LLVAR prefix not BCD", {0x02, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0, 0x1A, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"LLLVAR prefix not BCD", {0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x00, 0xA1, 'x'}},
        {"LLLVAR longer than the input", {0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x09, 0x99, 'x'}},
        {"secondary bitmap cut", {0x02, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.why);
        EXPECT_FALSE(r.Unpack(b.msg.data(), b.msg.size(), 0));
    }
}

// A message cut anywhere keeps the fields read before the cut, as they came,
// and nothing after it; it does not pack again.
TEST_F(IsoMessage, ACutMessageKeepsTheFieldsReadBeforeTheCut) {
    fillSample(msg_);
    const Bytes good = packed(msg_);
    CIso8583Fields whole(&table_), cut(&table_);
    ASSERT_TRUE(whole.Unpack(good.data(), good.size(), 0));
    std::size_t kept = 0;
    for (std::size_t n = 18; n < good.size(); ++n) {  // from the end of both bitmaps
        SCOPED_TRACE(n);
        ASSERT_FALSE(cut.Unpack(good.data(), n, 0));
        std::size_t present = 0;
        bool gap = false;
        for (const SampleField& f : kSample) {
            const IsoFieldValue* v = cut.Field(f.n);
            if (!v) {
                gap = true;
                continue;
            }
            EXPECT_FALSE(gap) << "field " << f.n << " after a missing one";
            const IsoFieldValue* w = whole.Field(f.n);
            EXPECT_EQ(Bytes(v->data, v->data + v->held), Bytes(w->data, w->data + w->held)) << f.n;
            ++present;
        }
        EXPECT_GE(present, kept);
        EXPECT_LT(present, std::size(kSample));
        kept = present;
        Bytes out(kIsoMaxMessage);
        EXPECT_EQ(cut.Pack(false, out.data(), out.size()), kIsoPackMissing);
    }
    EXPECT_EQ(kept, std::size(kSample) - 1);  // the last field alone was ever cut off
}

TEST(IsoFieldTable, VariantsDifferOnlyInField55) {
    const CIsoFieldTable core(IsoVariant::PaymentCore), control(IsoVariant::CashierControl);
    for (int n = 1; n <= 128; ++n) {
        SCOPED_TRACE(n);
        const IsoFieldDef& a = *core.Field(n);
        const IsoFieldDef& b = *control.Field(n);
        EXPECT_EQ(a.packing == b.packing, n != 55);
        EXPECT_EQ(a.maxLength, b.maxLength);
    }
    EXPECT_EQ(core.Field(55)->packing, IsoPacking::Plain);
    EXPECT_EQ(core.Field(0), nullptr);
    EXPECT_EQ(core.Field(129), nullptr);
}

TEST(IsoHelpers, NibblesAndHex) {
    EXPECT_EQ(NibbleToHexChar(9), '9');
    EXPECT_EQ(NibbleToHexChar(12), 'C');
    EXPECT_EQ(NibbleToHexChar(16), '0');
    EXPECT_EQ(HexCharValue('f'), 15);
    EXPECT_EQ(HexCharValue('='), 0);
    const std::uint8_t b[] = {0x0A, 0xF1};
    EXPECT_EQ(BytesToHexAlloc(b, 2).value(), "0AF1");
    EXPECT_FALSE(BytesToHexAlloc(b, 0).has_value());
}

TEST(IsoFieldTable, EveryFieldPacksAndUnpacksItsBytes) {
    for (IsoVariant v : {IsoVariant::PaymentCore, IsoVariant::CashierControl}) {
        const CIsoFieldTable table(v);
        for (int n = 2; n <= 128; ++n)
            // A short length, and 255, which an LLL prefix carries as 02 55.
            for (const int most : {37, 255}) {
                SCOPED_TRACE(n);
                SCOPED_TRACE(most);
                const IsoFieldDef& def = *table.Field(n);
                CIso8583Fields msg(&table);
                msg.SetMessageType("0200");
                const int len = def.lenKind == IsoLenKind::Fixed ? def.maxLength : std::min(def.maxLength, most);
                std::string text;
                for (int i = 0; i < len; ++i) text.push_back(static_cast<char>('1' + i % 9));
                msg.SetFieldText(n, text.c_str());
                if (def.lenKind == IsoLenKind::Unsupported) {
                    EXPECT_FALSE(msg.Field(n));
                    continue;
                }
                const Bytes wire = packed(msg);
                ASSERT_FALSE(wire.empty());
                CIso8583Fields back(&table);
                ASSERT_TRUE(back.Unpack(wire.data(), wire.size(), 0));
                const IsoFieldValue* a = msg.Field(n);
                const IsoFieldValue* b = back.Field(n);
                ASSERT_TRUE(a && b);
                const int bytes = def.packing == IsoPacking::Bcd ? (len + 1) / 2 : len;
                ASSERT_EQ(b->size, bytes);
                EXPECT_EQ(Bytes(a->data, a->data + bytes), Bytes(b->data, b->data + bytes));
                EXPECT_EQ(packed(back), wire);
            }
    }
}

// Every BCD field of both tables, set from text and read back before packing: the
// text as it was set (digits kept to a fixed field's own), read within the bytes the
// value holds. Odd and even lengths, hex letters where the field shows hex.
TEST(IsoFieldTable, BcdFieldsSetFromTextReadBackAsSet) {
    for (IsoVariant variant : {IsoVariant::PaymentCore, IsoVariant::CashierControl}) {
        const CIsoFieldTable table(variant);
        for (int n = 2; n <= 128; ++n) {
            const IsoFieldDef& def = *table.Field(n);
            if (def.packing != IsoPacking::Bcd) continue;
            const bool fixed = def.lenKind == IsoLenKind::Fixed;
            const bool letters = def.content != IsoContent::Digits;
            std::vector<int> lengths = {1, 2, 3, 19};
            if (fixed) lengths = {1, def.maxLength - 1, def.maxLength, def.maxLength + 3};
            for (int len : lengths) {
                if (len < 1) continue;
                std::string text;
                for (int i = 0; i < len; ++i) text.push_back((letters ? "9AB1CDE2F3" : "6222021234")[i % 10]);
                const std::string want = fixed ? text.substr(0, static_cast<std::size_t>(def.maxLength)) : text;
                SCOPED_TRACE(::testing::Message() << (variant == IsoVariant::PaymentCore ? "core" : "control")
                                                  << " field " << n << " from " << text);
                CIso8583Fields msg(&table);
                msg.SetFieldText(n, text.c_str());
                EXPECT_EQ(msg.GetFieldText(n).value_or("<none>"), want);
            }
        }
    }
}

TEST_F(IsoMessage, SetValuesReadBackAsSetUnpackedOnesByTheirBytes) {
    const struct {
        int field;
        const char* text;
        const char* read;
    } cases[] = {
        {2, "6222021234567890123", "6222021234567890123"},
        {48, "ABCDE", "ABCDE"},
        {48, "abcdef", "ABCDEF"},
        {35, "6222021234567890123D2512", "6222021234567890123=2512"},  // the digits' own form of D
        {4, "100", "100"},
        {32, "12345678901", "12345678901"},
        {100, "123", "123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        msg_.Clear();
        msg_.SetFieldText(c.field, c.text);
        EXPECT_EQ(msg_.GetFieldText(c.field).value_or("<none>"), c.read);
    }
    // Bytes given with their digit count read back as those digits.
    const std::uint8_t account[] = {0x62, 0x22, 0x01};
    msg_.SetFieldData(2, account, 5);
    EXPECT_EQ(msg_.GetFieldText(2).value_or("<none>"), "62220");
    msg_.SetFieldText(2, "");
    EXPECT_FALSE(msg_.GetFieldText(2).has_value());

    // Once packed and unpacked, a value is read by its bytes: 19 digits give 20.
    msg_.Clear();
    msg_.SetMessageType("0200");
    msg_.SetFieldText(2, "6222021234567890123");
    msg_.SetFieldText(4, "100");
    const Bytes wire = packed(msg_);
    CIso8583Fields back(&table_);
    ASSERT_TRUE(back.Unpack(wire.data(), wire.size(), 0));
    EXPECT_EQ(back.GetFieldText(2).value_or("<none>"), "62220212345678901230");
    EXPECT_EQ(back.GetFieldText(4).value_or("<none>"), "100000000000");
}

// BCD values are converted eight characters at a time where all are digits and
// one by one elsewhere: every length and mix gives the nibble rule's bytes, and
// reads back from the wire as those nibbles; set, it reads back as it was set.
TEST_F(IsoMessage, BcdTextsOfEveryLengthAndMixKeepTheNibbleRule) {
    const char* alphabets[] = {"0123456789", "62D2=9aF0B", "1234567D90123456", "9:/@AFGafg`\xB0 "};
    for (const char* alphabet : alphabets) {
        for (int len = 1; len <= 40; ++len) {
            std::string text;
            for (int i = 0; i < len; ++i) text.push_back(alphabet[(i * 7 + len) % std::strlen(alphabet)]);
            SCOPED_TRACE(text);
            Bytes want((static_cast<std::size_t>(len) + 1) / 2, 0);
            for (int i = 0; i < len; ++i)
                want[static_cast<std::size_t>(i / 2)] |=
                    static_cast<std::uint8_t>(HexCharValue(text[static_cast<std::size_t>(i)]) << (i % 2 ? 0 : 4));
            std::string digits;
            for (int i = 0; i < 2 * static_cast<int>(want.size()); ++i)
                digits.push_back(static_cast<char>(0x30 + (i % 2 ? want[i / 2] & 15 : want[i / 2] >> 4)));
            msg_.Clear();
            msg_.SetMessageType("0200");
            msg_.SetFieldText(36, text.c_str());  // LLLVAR BCD, read as digits
            if (text.find_first_not_of("0123456789") == std::string::npos) {
                EXPECT_EQ(msg_.GetFieldText(36).value_or("<none>"), text);
            }
            const Bytes wire = packed(msg_);
            ASSERT_EQ(wire.size(), 2u + 8 + 2 + want.size());
            EXPECT_EQ(Bytes(wire.begin() + 12, wire.end()), want);
            CIso8583Fields back(&table_);
            ASSERT_TRUE(back.Unpack(wire.data(), wire.size(), 0));
            EXPECT_EQ(back.GetFieldText(36).value_or("<none>"), digits);  // by its bytes: an odd length gives one more
        }
    }
}

// Pack keeps running totals of what the set fields take: after changes to a
// message it packs what a fresh message with the same fields packs, and a
// message a failed unpack left behind is refused untouched.
// The wire follows field numbers whatever order the fields were set in, and a
// cleared message forgets the order of the one before.
TEST_F(IsoMessage, FieldsSetInAnyOrderPackInFieldOrder) {
    const Bytes golden = ReadHexFile(SUITE_SOURCE_DIR "/payment/codec/tests/data/sale_0200_both_bitmaps.hex");
    std::vector<SampleField> order(std::begin(kSample), std::end(kSample));
    std::reverse(order.begin(), order.end());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        msg_.Clear();
        msg_.SetMessageType("0200");
        if (round == 1) std::reverse(order.begin(), order.end());  // rising
        if (round == 2) std::rotate(order.begin(), order.begin() + 5, order.end());
        for (const SampleField& f : order) setSample(msg_, f);
        EXPECT_EQ(packed(msg_), golden);
    }
}

// Values given by reference are read when the message is packed, wherever
// they fall among texts set in rising order and however many of them there are.
TEST_F(IsoMessage, ValuesGivenByReferencePackAsTextsOfTheSameBytes) {
    const int fields[] = {5, 6, 7, 8, 9, 10, 16, 17, 18, 19, 20, 21, 33, 34, 37, 38};  // plain, fixed and LL
    const int count = static_cast<int>(std::size(fields));
    for (int every : {0, 1, 2, 3, 16}) {  // every k-th field by reference; 0: none, 1: all
        SCOPED_TRACE(every);
        std::vector<std::string> values;
        for (int i = 0; i < count; ++i) values.emplace_back(table_.Field(fields[i])->maxLength, static_cast<char>('a' + i));
        const auto byRef = [&](int i) { return every > 0 && i % every == 0; };
        msg_.Clear();
        msg_.SetMessageType("0200");
        for (int i = 0; i < count; ++i) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(values[i].data());
            if (byRef(i)) msg_.SetFieldData(fields[i], bytes, static_cast<int>(values[i].size()));
            else msg_.SetFieldText(fields[i], values[i].c_str());
        }
        for (int i = 0; i < count; ++i)
            if (byRef(i)) values[i][0] = 'Z';
        CIso8583Fields texts(&table_);
        texts.SetMessageType("0200");
        for (int i = 0; i < count; ++i) texts.SetFieldText(fields[i], values[i].c_str());
        const Bytes want = packed(texts);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(packed(msg_), want);
    }
}

TEST_F(IsoMessage, AChangedMessagePacksAsAFreshOne) {
    fillSample(msg_);
    const Bytes wire = packed(msg_);
    CIso8583Fields changed(&table_);
    ASSERT_TRUE(changed.Unpack(wire.data(), wire.size(), 0));
    const Bytes longer(60, 'q');
    changed.SetFieldText(4, "000000099999");
    changed.SetFieldData(44, longer.data(), 60);
    changed.SetFieldData(44, longer.data(), 25);
    changed.SetFieldText(70, "301");
    changed.SetFieldData(64, kMac, 8);

    CIso8583Fields fresh(&table_);
    fillSample(fresh);
    fresh.SetFieldText(4, "000000099999");
    fresh.SetFieldData(44, longer.data(), 25);
    fresh.SetFieldText(70, "301");
    fresh.SetFieldData(64, kMac, 8);
    const Bytes want = packed(fresh, true);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(packed(changed, true), want);

    CIso8583Fields cut(&table_);
    ASSERT_FALSE(cut.Unpack(wire.data(), wire.size() - 3, 0));
    Bytes out(kIsoMaxMessage, 0xAA);
    EXPECT_EQ(cut.Pack(false, out.data(), out.size()), kIsoPackMissing);
    EXPECT_EQ(out[0], 0xAA);
}

// Set texts share one reused area per message; texts set again and again past
// its end read and pack like texts set once.
TEST_F(IsoMessage, TextsSetPastTheSharedAreaReadAndPackAsTheLastSet) {
    CIso8583Fields fresh(&table_);
    for (int round = 0; round < 2; ++round) {
        msg_.Clear();
        fillSample(msg_);
        std::string text;
        for (char c = 'a'; c <= 'p'; ++c) {
            text.assign(900, c);
            msg_.SetFieldText(47, text.c_str());
            msg_.SetFieldText(36, "1234567890123456789D12345");
        }
        EXPECT_EQ(msg_.GetFieldText(47).value_or("<none>"), text);
        fresh.Clear();
        fillSample(fresh);
        fresh.SetFieldText(47, text.c_str());
        fresh.SetFieldText(36, "1234567890123456789D12345");
        // A BCD text set past the area reads back by both getters as one set within it.
        const std::string digits = fresh.GetFieldText(36).value_or("<none>");
        EXPECT_EQ(msg_.GetFieldText(36).value_or("<none>"), digits);
        EXPECT_EQ(msg_.FieldText(36), digits);
        const Bytes want = packed(fresh);
        ASSERT_GT(want.size(), 900u);
        EXPECT_EQ(packed(msg_), want);
    }
}

// A text given with its length: every field of both tables packs and reads
// back as the NUL-ended form of the same text, up to and past the field's
// limit; a NUL inside the length is a character of the value.
TEST(IsoFieldTable, TextsGivenWithTheirLengthAsTheNulEndedForm) {
    for (IsoVariant v : {IsoVariant::PaymentCore, IsoVariant::CashierControl}) {
        const CIsoFieldTable table(v);
        for (int n = 2; n <= 128; ++n) {
            const IsoFieldPlan& p = table.Plan(n);
            if (p.prefix == kIsoNoPrefix) continue;
            for (const int len : {1, p.lenLimit - 1, static_cast<int>(p.lenLimit), p.lenLimit + 1}) {
                if (len < 1) continue;
                SCOPED_TRACE(::testing::Message() << "field " << n << " length " << len);
                std::string text;
                for (int i = 0; i < len; ++i) text.push_back("62D2=9aF0B"[i % 10]);
                CIso8583Fields a(&table), b(&table);
                a.SetMessageType("0200");
                b.SetMessageType("0200");
                a.SetFieldText(n, text.c_str());
                b.SetFieldText(n, text.data(), text.size());
                EXPECT_EQ(b.GetFieldText(n), a.GetFieldText(n));
                EXPECT_EQ(packed(b), packed(a));
                EXPECT_EQ(packed(b).empty(), p.prefix != 0 && len > p.lenLimit);
            }
        }
    }
}

TEST_F(IsoMessage, ANulInsideTheGivenLengthIsPartOfTheValue) {
    const char given[] = "12\0" "45678" "ABCDE";       // field 41: fixed text of 8
    const std::string terminal(given, 8);
    const std::string track("6222\0" "0212", 9);    // field 35: LLVAR BCD, the NUL packs as 0
    const std::string extra("AB\0C", 4);            // field 44: LLVAR text
    msg_.SetMessageType("0200");
    msg_.SetFieldText(41, given, sizeof given - 1);  // kept to the field's own 8
    msg_.SetFieldText(35, track.data(), track.size());
    msg_.SetFieldText(44, extra.data(), extra.size());
    EXPECT_EQ(msg_.GetFieldText(41).value_or("<none>"), terminal);
    EXPECT_EQ(msg_.GetFieldText(44).value_or("<none>"), extra);
    const Bytes wire = packed(msg_);
    CIso8583Fields back(&table_);
    ASSERT_TRUE(back.Unpack(wire.data(), wire.size(), 0));
    EXPECT_EQ(back.GetFieldText(41).value_or("<none>"), terminal);
    EXPECT_EQ(back.GetFieldText(44).value_or("<none>"), extra);
    const IsoFieldValue* f35 = back.Field(35);
    ASSERT_TRUE(f35);
    EXPECT_EQ(f35->length, 9);
    EXPECT_EQ(Bytes(f35->data, f35->data + 5), (Bytes{0x62, 0x22, 0x00, 0x21, 0x20}));

    // The NUL-ended form stops at the NUL: a blank-filled terminal, a short track.
    msg_.Clear();
    msg_.SetFieldText(41, terminal.c_str());
    msg_.SetFieldText(35, track.c_str());
    EXPECT_EQ(msg_.GetFieldText(41).value_or("<none>"), "12      ");
    EXPECT_EQ(msg_.Field(35)->length, 4);
}

// The view reads as the copying getter, for set and unpacked values alike,
// and is empty where that gives no value.
TEST_F(IsoMessage, FieldTextViewsReadAsTheCopies) {
    fillSample(msg_);
    msg_.SetFieldText(14, "25");  // a fixed BCD field set short
    const Bytes wire = packed(msg_);
    CIso8583Fields back(&table_);
    ASSERT_TRUE(back.Unpack(wire.data(), wire.size(), 0));
    std::string copy;
    for (CIso8583Fields* m : {&msg_, &back})
        for (int n = 2; n <= 128; ++n) {
            SCOPED_TRACE(n);
            const bool has = m->GetFieldText(n, copy);
            EXPECT_EQ(std::string(m->FieldText(n)), has ? copy : "");
        }
    EXPECT_EQ(back.FieldText(41), "12345678");  // a text field: a view into the message itself
    EXPECT_EQ(back.FieldText(41).data(), reinterpret_cast<const char*>(back.Field(41)->data));
}

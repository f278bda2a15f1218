// The prepaid request message byte for byte: fields, track packing, MAC texts,
// the envelope frame, field 54 and the offline records.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec/iso_field_table.h"
#include "prepaid/flows.h"
#include "prepaid/message.h"
#include "prepaid/offline_record.h"

namespace pp = txncore::prepaid;

namespace {

// Test card data only.
constexpr const char* kTrack2 = "376222021234567890123=25121010000012300";  // 37 characters
constexpr const char* kCard = "6222021234567890123";
const std::string kTrack3 = "024" + std::string("996222021234567890123=12");  // 24 characters

std::string Hex(const std::uint8_t* b, std::size_t n) {
    static const char* k = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += {k[b[i] >> 4], k[b[i] & 15]};
    return s;
}
std::string Hex(const std::vector<std::uint8_t>& v) {
    return Hex(v.data(), v.size());
}

pp::PrepaidInput SaleInput() {
    pp::PrepaidInput in;
    in.txn = pp::PrepaidTxn::Sale;
    in.cardNo = kCard;
    in.track2 = kTrack2;
    in.orderNo = "ORD001";
    in.amount = 1234;
    in.trace = "000007";
    in.termNo = "12345678";
    in.merchantNo = "898440153990001";
    in.batch = "000001";
    in.field62 = "{}";
    return in;
}

struct Built {
    codec::CIsoFieldTable table;
    codec::CIso8583Fields rq{&table};
    pp::PrepaidRequest req;
    pp::BuildResult result = pp::BuildResult::Ok;
    explicit Built(const pp::PrepaidInput& in) : result(pp::BuildPrepaidRequest(in, rq, req)) {}
    std::string field(int n) const {
        const auto t = rq.GetFieldText(n);
        return t ? *t : std::string("<absent>");
    }
};

}  // namespace

TEST(PrepaidTracks, PackTwoDigitsToAByte) {
    const auto t2 = pp::PackTrack2(kTrack2);
    ASSERT_TRUE(t2);
    EXPECT_EQ(t2->length, 37);
    ASSERT_EQ(t2->bytes.size(), 19u);  // the odd last digit fills a high nibble
    EXPECT_EQ(Hex(t2->bytes), "6222021234567890123D25121010000012300" "0");
    EXPECT_FALSE(pp::PackTrack2("x7622"));
    // Track 3 only from 20 characters on.
    EXPECT_FALSE(pp::PackTrack3("019" + std::string(19, '1')));
    const auto t3 = pp::PackTrack3("020" + std::string(20, '1'));
    ASSERT_TRUE(t3);
    EXPECT_EQ(t3->length, 20);
    EXPECT_EQ(t3->bytes.size(), 10u);
    EXPECT_FALSE(pp::PackTrack3("0a5" + std::string(25, '1')));
    // A typed card: its digits and the fixed tail, declared 38.
    const auto typed = pp::TypedCardTrack2("622202123456789012");
    EXPECT_EQ(typed.length, 38);
    EXPECT_EQ(Hex(typed.bytes), "622202123456789012" "D1561212123456789012");
    // '=' is 13, anything else not hexadecimal 0.
    EXPECT_EQ(Hex(pp::PackNibbles("1=x")), "1D00");
}

TEST(PrepaidRequest, SaleFieldsAndMacText) {
    Built b(SaleInput());
    ASSERT_EQ(b.result, pp::BuildResult::Ok);
    EXPECT_STREQ(b.rq.MessageType(), "0200");
    EXPECT_EQ(b.field(3), "000000");
    EXPECT_EQ(b.field(4), "000000001234");
    EXPECT_EQ(b.field(11), "000007");
    EXPECT_EQ(Hex(b.req.f22), "0021");
    EXPECT_EQ(std::string(b.req.f34.begin(), b.req.f34.end()), std::string("0000ORD001") + std::string(10, '\0'));
    EXPECT_EQ(b.field(47), "02");
    EXPECT_EQ(std::string(b.req.f62.begin(), b.req.f62.end()), "{}");
    EXPECT_EQ(b.rq.Field(62)->length, 2);
    EXPECT_EQ(b.field(63), "000001");
    EXPECT_EQ(b.field(36), "<absent>");  // no track 3
    EXPECT_EQ(b.field(52), "<absent>");  // no PIN block
    EXPECT_EQ(b.field(60), "<absent>");
    // L P A T2L T2(18) TID.
    EXPECT_EQ(b.req.macText, std::string("19") + kCard + "000000001234" + "37" + std::string("6222021234567890123D2").substr(0, 18) +
                                 "12345678");
    std::uint8_t packed[1024];
    const int n = b.rq.Pack(false, packed, sizeof packed);
    ASSERT_GT(n, 0);
    // Type, bitmap (2 3 4 11 22 34 35 41 42 47 62 63), then the fields in order.
    EXPECT_EQ(Hex(packed, 10), "0200" "7020040060C20006");
}

TEST(PrepaidRequest, VariantsOfTheMacText) {
    const std::string t2 = "37" "622202123456789012";  // T2L and the first 18 hexadecimal characters
    const std::string tid = "12345678", a = "000000001234", lp = std::string("19") + kCard;
    const std::string t3hex = "996222021234567890123D12";
    const struct {
        const char* what;
        pp::PrepaidTxn txn;
        bool noCard;
        bool track3;
        std::string mac;
    } cases[] = {
        {"sale, no card", pp::PrepaidTxn::Sale, true, false, lp + a + tid},
        {"sale with track 3", pp::PrepaidTxn::Sale, false, true, lp + a + t2 + "024" + t3hex.substr(0, 17) + tid},
        {"void with track 3", pp::PrepaidTxn::Void, false, true, lp + a + t2 + "24" + t3hex.substr(0, 17) + tid},
        {"balance", pp::PrepaidTxn::Balance, false, false, lp + t2 + tid},
        {"password with track 3", pp::PrepaidTxn::Password, false, true, lp + t2 + "24" + t3hex.substr(0, 17) + tid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pp::PrepaidInput in = SaleInput();
        in.txn = c.txn;
        in.noCard = c.noCard;
        if (c.track3) in.track3 = kTrack3;
        Built b(in);
        EXPECT_EQ(b.req.macText, c.mac);
        EXPECT_EQ(b.field(36) != "<absent>", c.track3);
    }
}

TEST(PrepaidRequest, CodesByKindModeAndTransaction) {
    const std::uint8_t pin[8] = {0x11, 2, 3, 4, 5, 6, 7, 8}, newPin[8] = {0x22, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* what;
        pp::PrepaidTxn txn;
        int kind;
        std::uint32_t type;
        int posMode;
        std::string f3, f22, f47, f60, type0;
        bool pinSent;
    } cases[] = {
        {"sale kind 10, type 108", pp::PrepaidTxn::Sale, 10, 108, pp::kPosMode0021, "010000", "0021", "02", "0",
         "0200", true},
        {"sale kind 10, type 100", pp::PrepaidTxn::Sale, 10, 100, pp::kPosMode0021, "010000", "0021", "02", "2",
         "0200", true},
        {"sale kind 9", pp::PrepaidTxn::Sale, 9, 0, pp::kPosMode0022, "030000", "0022", "02", "<absent>", "0200", false},
        {"sale kind 8", pp::PrepaidTxn::Sale, 8, 0, pp::kPosMode0011, "020000", "0021", "02", "<absent>", "0200", true},
        {"sale kind 3, typed without PIN", pp::PrepaidTxn::Sale, 3, 0, pp::kPosMode0012, "000000", "0022", "02", "<absent>", "0200", false},
        {"void kind 4", pp::PrepaidTxn::Void, 4, 0, pp::kPosMode0021, "200000", "0021", "<absent>", "<absent>", "0200", true},
        {"void kind 12", pp::PrepaidTxn::Void, 12, 0, pp::kPosMode0021, "220000", "0021", "<absent>", "<absent>", "0200", true},
        {"balance", pp::PrepaidTxn::Balance, 0, 1, pp::kPosMode0022, "920000", "0022", "01", "<absent>", "0100", false},
        {"password", pp::PrepaidTxn::Password, 0, 0, pp::kPosMode0022, "960000", "0021", "01", "<absent>", "0100", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pp::PrepaidInput in = SaleInput();
        in.txn = c.txn;
        in.requestKind = c.kind;
        in.transType = c.type;
        in.posMode = c.posMode;
        in.pinBlock = pin;
        in.newPinBlock = newPin;
        in.cardNo = "622202123456789012";
        Built b(in);
        EXPECT_STREQ(b.rq.MessageType(), c.type0.c_str());
        EXPECT_EQ(b.field(3), c.f3);
        EXPECT_EQ(Hex(b.req.f22), c.f22);
        EXPECT_EQ(b.field(47), c.f47);
        EXPECT_EQ(b.field(60), c.f60);
        EXPECT_EQ(!b.req.f52.empty(), c.pinSent);
        EXPECT_EQ(b.field(4) != "<absent>", c.txn == pp::PrepaidTxn::Sale || c.txn == pp::PrepaidTxn::Void);
        EXPECT_EQ(b.field(34) != "<absent>", c.txn == pp::PrepaidTxn::Sale || c.txn == pp::PrepaidTxn::Balance);
        const bool typed = c.posMode == pp::kPosMode0011 || c.posMode == pp::kPosMode0012;
        const codec::IsoFieldValue* f35 = b.rq.Field(35);
        ASSERT_NE(f35, nullptr);
        EXPECT_EQ(f35->length, typed && c.txn != pp::PrepaidTxn::Password ? 38 : 37);
    }
    pp::PrepaidInput in = SaleInput();
    in.txn = pp::PrepaidTxn::Password;
    in.newPinBlock = newPin;
    Built pw(in);
    EXPECT_EQ(Hex(pw.req.f62), Hex(newPin, 8));  // the new PIN block in field 62
    in.txn = pp::PrepaidTxn::Void;
    in.field62 = "REF0001234";
    Built v(in);
    EXPECT_EQ(std::string(v.req.f62.begin(), v.req.f62.end()), "REF000");  // the first six characters
}

TEST(PrepaidRequest, AmountsPastThirtyTwoBitsAreRefused) {
    const struct {
        std::int64_t fen;
        pp::BuildResult r;
    } cases[] = {{-1, pp::BuildResult::AmountOutOfRange},
                 {0, pp::BuildResult::Ok},
                 {4294967295LL, pp::BuildResult::Ok},
                 {4294967296LL, pp::BuildResult::AmountOutOfRange},
                 {999999999999LL, pp::BuildResult::AmountOutOfRange}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        pp::PrepaidInput in = SaleInput();
        in.amount = c.fen;
        EXPECT_EQ(Built(in).result, c.r);
        in.txn = pp::PrepaidTxn::Balance;  // carries no amount
        EXPECT_EQ(Built(in).result, pp::BuildResult::Ok);
    }
}

TEST(PrepaidEnvelope, HeaderBodyAndLimit) {
    const std::uint8_t key[8] = {0x3B, 0x7A, 0x19, 0xC5, 0xE2, 0xD4, 0x80, 0x6F};
    const std::vector<std::uint8_t> msg = {0x02, 0x00, 0xAA, 0xBB, 0xCC};
    const auto frame = pp::WrapPrepaidMessage("12345678", "898440153990001", key, "0200", msg.data(), msg.size());
    ASSERT_EQ(frame.size(), 51u + 16u);  // 11 plain bytes enciphered as two blocks
    EXPECT_EQ(Hex(frame.data(), 7), "004160008000" "00");
    EXPECT_EQ(std::string(frame.begin() + 7, frame.begin() + 51),
              std::string("441133") + "12345678" + "0200" + "000000" + "12345678" + std::string(7, '\0') + "011" +
                  "00");
    const auto plain = pp::UnwrapPrepaidReply(key, frame.data(), frame.size());
    ASSERT_EQ(plain.size(), 16u);
    EXPECT_EQ(Hex(plain), "602200800000" "0200AABBCC" "0000000000");
    // 993 packed bytes make a plain body of 999; one more cannot be carried.
    const std::vector<std::uint8_t> big(994, 0x11);
    EXPECT_EQ(pp::WrapPrepaidMessage("1", "2", key, "0200", big.data(), 993).size(), 51u + 1000u);
    EXPECT_TRUE(pp::WrapPrepaidMessage("1", "2", key, "0200", big.data(), 994).empty());
    EXPECT_TRUE(pp::UnwrapPrepaidReply(key, frame.data(), 51).empty());
}

TEST(PrepaidReply, Field54AmountsAndMacHead) {
    const struct {
        std::string in;
        std::string balance, used, general;
    } cases[] = {
        {"C000000000000", "0.00", "", ""},
        {"D000000001000", "-10.00", "", ""},
        {"C000000012345" "C000000000099", "123.45", "0.99", ""},
        {"C000000012345" "D000000000100" "C100000000001", "123.45", "-1.00", "1000000000.01"},
        {"C00000001234", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const auto b = pp::DecodeField54(reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size());
        EXPECT_EQ(b.balance, c.balance);
        EXPECT_EQ(b.pointsUsed, c.used);
        EXPECT_EQ(b.generalPoints, c.general);
    }
    pp::PrepaidInput in = SaleInput();
    EXPECT_EQ(pp::ReplyMacText(in), std::string("19") + kCard + "000000001234" + "00" + "12345678");
    in.txn = pp::PrepaidTxn::Balance;
    EXPECT_EQ(pp::ReplyMacText(in), std::string("19") + kCard + "00" + "12345678");
    const std::uint8_t mac[8] = {1, 2, 3, 4, 5, 6, 7, 8}, other[8] = {1, 2, 3, 4, 9, 9, 9, 9};
    codec::IsoFieldValue f64;
    f64.data = other;
    f64.held = 8;
    EXPECT_TRUE(pp::ReplyMacMatches(mac, &f64));  // eight hexadecimal characters: four bytes
    f64.data = mac + 1;
    EXPECT_FALSE(pp::ReplyMacMatches(mac, &f64));
    EXPECT_FALSE(pp::ReplyMacMatches(mac, nullptr));
}

TEST(PrepaidHex, CheckedPairs) {
    const struct {
        std::string in;
        bool ok;
        std::string bytes;
    } cases[] = {{"", false, ""},     {"A", false, ""},       {"0aFf", true, "0AFF"},
                 {"0aF", true, "0A"}, {"0G12", false, ""},    {"12 4", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::vector<std::uint8_t> out;
        EXPECT_EQ(pp::HexTextToBytesChecked(c.in, out), c.ok);
        EXPECT_EQ(Hex(out), c.bytes);
    }
}

TEST(OfflineRecords, DownloadRecordAndUploadRecord) {
    const std::string script = "SCRIPT";
    const std::string text = "OFF000000000001" "000003" "0001" "0002" "0003" "898440153990001" "12345678" "0006" +
                             script + std::string(32, 'A') + std::string(32, 'B');
    const auto r = pp::UnpackOfflineRecord(text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, "OFF000000000001");
    EXPECT_EQ(r->total, 3);
    EXPECT_EQ(r->merchantNo, "898440153990001");
    EXPECT_EQ(r->terminalNo, "12345678");
    EXPECT_EQ(r->script, script);
    EXPECT_EQ(r->key1, std::string(32, 'A'));
    EXPECT_EQ(r->key2, std::string(32, 'B'));
    EXPECT_FALSE(pp::UnpackOfflineRecord(text.substr(0, text.size() - 1)));  // a key cut short
    EXPECT_FALSE(pp::UnpackOfflineRecord(text.substr(0, 59)));
    std::string badLength = text;
    badLength.replace(56, 4, "99x9");
    EXPECT_FALSE(pp::UnpackOfflineRecord(badLength));

    txncore::OfflineTermReply s;
    txncore::CopyFixed(s.UID, "UID000000000001");
    txncore::CopyFixed(s.OKA, "000002");
    txncore::CopyFixed(s.UB, "0001");
    txncore::CopyFixed(s.UE, "0002");
    txncore::CopyFixed(s.UN, "0003");
    txncore::CopyFixed(s.TSN, "000009");
    txncore::CopyFixed(s.TDE, "2026-12-27");
    txncore::CopyFixed(s.TTM, "101010");
    txncore::CopyFixed(s.CSNL, "0003");
    s.CSN = "001";
    txncore::CopyFixed(s.CNOL, "0004");
    s.CNO = "6222";
    txncore::CopyFixed(s.OAL, "0000");
    EXPECT_EQ(pp::PackOfflineRecord(s, "898440153990001", "12345678", "E001"),
              "UID000000000001" "000002" "0001" "0002" "0003" "898440153990001" "12345678" "E001" "000009"
              "2026-12-27" "101010" "0003" "001" "0004" "6222" "0000");
}

TEST(PrepaidBalance, ReadModeByTransactionType) {
    const struct {
        std::uint32_t type;
        int mode;
    } cases[] = {{1, 5}, {5, 6}, {103, 6}, {100, 1}, {104, 7}, {105, 8}, {106, 9}, {107, 10}, {108, 11}, {0, 0}, {2, 0}, {109, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(pp::BalanceReadMode(c.type), c.mode);
    }
}

// The prepaid card's ISO 8583 messages against the simulated terminal and
// front end: the sign-on's keys, the card fields of each entry mode, the reply
// capture and the query's extras, read back through the simulator's own codec.
#include <gtest/gtest.h>

#include <cstring>

#include "card_fixture.h"
#include "platform/clock.h"
#include "prepaidlink/prepaid_messages.h"
#include "sim/logistics_host_sim.h"

namespace brisko::test {
namespace {

using sim::BankHostIsoScript;

// Test values of this file's own (card, PIN, tail, keys).
constexpr const char* kTrack2 = "8800123456789012345=30011200000000777";
constexpr const char* kKeyedNo = u8"8800776655443322119";
constexpr const char* kTail = "D3141592653589793238";

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

std::string run(int from, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(from + i);
    return s;
}

struct Prepaid : CardFixture {
    std::array<std::uint8_t, 8> isoKey{0x2E, 0x71, 0xB4, 0x09, 0xC3, 0x5A, 0x86, 0xFD};
    std::unique_ptr<PrepaidMessages> pp;

    void SetUp() override {
        CardFixture::SetUp();
        host.setIsoKey(isoKey);
        WriteTerParam(&db, kIsoEnvelopeKeyParam, hex(isoKey.data(), isoKey.size()).c_str());
        WriteTerParam(&db, kKeyedTrackTailParam, kTail);
        card.track2 = kTrack2;
        card.pin = "730264";
        pad.setCard(card);
        link->OrderNo = "PO2026122700017";
        trade.Amount = 2500;
        pp = std::make_unique<PrepaidMessages>(*link);
    }
    void TearDown() override {
        pp.reset();
        CardFixture::TearDown();
    }
    std::string param(const char* name) { return ReadTerParam(&db, name); }
    sim::iso::Message lastIso() const { return host.isoRequests().back().message; }
    // Signed on with the simulator's 24-byte keys, so the terminal computes MACs.
    void signedOn() { ASSERT_EQ(pp->Integrate_sign(), 1); }
    void swipeWithPin() {
        ASSERT_EQ(link->TerminalCardSwipe(0, trade.Amount, "TK20150601"), 1);
        ASSERT_EQ(link->TerminalGetPin(), 1);
    }
};

TEST_F(Prepaid, SignOnLoadsAndStoresTheKeysOfEitherLength) {
    signedOn();
    sim::iso::Message rq = lastIso();
    EXPECT_EQ(rq.type, "0800");
    EXPECT_EQ(rq.get(3), bytes({0x96, 0x00, 0x00}));
    EXPECT_EQ(rq.get(41), "12345678");
    EXPECT_EQ(rq.get(42), "123456789012345");
    EXPECT_EQ(param("tpktak_8"), sim::BankHostSim::kIsoWorkingKeys);
    EXPECT_EQ(param("Integrate_sign"), "1");
    EXPECT_EQ(param("Batch"), "000001");
    EXPECT_STREQ(trade.BatchNo, "000001");
    EXPECT_EQ(link->EncryptMode, 0);
    const sim::Bytes loaded = pad.storedKeyBlock();
    EXPECT_EQ(hex(loaded.data(), loaded.size()), sim::BankHostSim::kIsoWorkingKeys);

    // 32 bytes: PIN key, 4 unused, MAC key, its check value; field 52 the PIN key's check value.
    const std::string f62 = run(0x21, 32);
    for (bool withCheck : {true, false}) {
        SCOPED_TRACE(withCheck);
        BankHostIsoScript s;
        s.set[62] = f62;
        if (withCheck) s.set[52] = run(0xC1, 8);
        else s.drop = {52};
        host.scriptIso("0800", s);
        ASSERT_EQ(pp->Integrate_sign(), 1);
        std::string block = f62.substr(0, 16) + (withCheck ? run(0xC1, 8) : std::string(8, '\0')) +
                            f62.substr(20, 8) + f62.substr(20, 8) + f62.substr(28, 4) + std::string(4, '\0');
        const auto* b = reinterpret_cast<const std::uint8_t*>(block.data());
        EXPECT_EQ(param("tpktak_16"), hex(b, 48));
        const sim::Bytes stored = pad.storedKeyBlock();
        EXPECT_EQ(hex(stored.data(), stored.size()), hex(b, 48));
        EXPECT_EQ(link->EncryptMode, 1);
    }

    // Stored only: nothing reaches the terminal.
    const std::size_t frames = pad.frames().size();
    host.scriptIso("0800", BankHostIsoScript{});
    WriteTerParam(&db, "tpktak_8", "");
    EXPECT_EQ(pp->SignInNoKeyLoad(), 1);
    EXPECT_EQ(pad.frames().size(), frames);
    EXPECT_EQ(param("tpktak_8"), sim::BankHostSim::kIsoWorkingKeys);
}

TEST_F(Prepaid, SignOnRefusalsStoreNoKeys) {
    struct Case {
        const char* name;
        BankHostIsoScript script;
        int result;
    };
    auto code = [](const char* c) { BankHostIsoScript s; s.code = c; return s; };
    auto echo = [] { BankHostIsoScript s; s.echoFault = true; return s; };
    auto keys = [](int n) { BankHostIsoScript s; s.set[62] = run(0x30, n); return s; };
    const Case cases[] = {
        {"A0 clears the sign-on", code("A0"), 0xA0},
        {"05", code("05"), 5},
        {"no field 39", code(""), -1},
        {"another terminal's reply", echo(), -1},
        {"keys of 16 bytes", keys(16), -1},
        {"silent", [] { BankHostIsoScript s; s.silent = true; return s; }(), -1},
    };
    trade.WaitTimeout = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTerParam(&db, "Integrate_sign", "1");
        WriteTerParam(&db, "tpktak_8", "");
        host.scriptIso("0800", c.script);
        EXPECT_EQ(pp->Integrate_sign(), c.result);
        EXPECT_EQ(param("tpktak_8"), "");
        if (c.result == 0xA0) {
            EXPECT_EQ(param("Integrate_sign"), "");
        }
    }
}

TEST_F(Prepaid, SaleCardFieldsByEntryMode) {
    signedOn();
    struct Case {
        int posMode;
        bool keyed, pin;
    };
    for (const Case c : {Case{0, false, true}, Case{1, false, false}, Case{2, true, true}, Case{3, true, false}}) {
        SCOPED_TRACE(c.posMode);
        trade.PosMode = c.posMode;
        pp->WipeCardData();
        swipeWithPin();  // a PIN block is left behind even where the mode sends none
        if (c.keyed) trade.ManualCardNo = u"8800776655443322119";
        ASSERT_EQ(pp->HostSale(0, 0), 0);
        const sim::iso::Message rq = lastIso();
        EXPECT_EQ(rq.type, "0200");
        EXPECT_EQ(rq.get(22), c.pin ? bytes({0x00, 0x21}) : bytes({0x00, 0x22}));
        EXPECT_EQ(rq.has(52), c.pin);
        if (c.pin) {
            const sim::Bytes pin = pad.lastPinBlock();
            EXPECT_EQ(rq.get(52), std::string(pin.begin(), pin.end()));
        }
        if (c.keyed) {
            EXPECT_EQ(rq.digits.at(35), 38);
            EXPECT_EQ(rq.get(35), bytes({0x88, 0x00, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0xD3, 0x14, 0x15,
                                         0x92, 0x65, 0x35, 0x89, 0x79, 0x32, 0x38}));
            EXPECT_EQ(pp->CardNumberText, kKeyedNo);
        } else {
            EXPECT_EQ(rq.digits.at(35), 37);
            EXPECT_EQ(rq.get(35).substr(9, 2), bytes({0x5D, 0x30}));  // '=' as D
            EXPECT_EQ(pp->CardNumberText, "8800123456789012345");
        }
        EXPECT_FALSE(rq.has(36));
        EXPECT_EQ(rq.get(64).size(), 8u);
        EXPECT_EQ(rq.get(4), bytes({0, 0, 0, 0, 0x25, 0x00}));
        EXPECT_EQ(rq.get(34), std::string("0000PO2026122700017") + '\0');
        EXPECT_EQ(rq.get(47), "02");
        EXPECT_EQ(rq.get(63), "000001");
    }
}

TEST_F(Prepaid, SaleKindsTracksOfOddLengthAndTheReplyCapture) {
    signedOn();
    trade.PosMode = 1;
    // Track 2 of 21 characters and track 3 of 23: the last byte's low nibble is 0.
    std::strcpy(trade.Track2Data, "21880012345678901=30011");
    std::strcpy(trade.Track3Data, "02399887766554433221100=12");
    BankHostIsoScript s;
    s.set[54] = "C000000000100D000000000250";
    host.scriptIso("0200", s);
    struct Case {
        int kind, tradeType;
        std::string code, f60;
    };
    for (const Case& c : {Case{1, 107, bytes({1, 0, 0}), "2"}, Case{1, 108, bytes({1, 0, 0}), "0"},
                          Case{2, 0, bytes({2, 0, 0}), ""}, Case{3, 0, bytes({3, 0, 0}), ""},
                          Case{4, 0, bytes({0, 0, 0}), ""}}) {
        SCOPED_TRACE(c.kind * 1000 + c.tradeType);
        pp->TradeType = c.tradeType;
        ASSERT_EQ(pp->HostSale(c.kind, 0), 0);
        const sim::iso::Message rq = lastIso();
        EXPECT_EQ(rq.get(3), c.code);
        EXPECT_EQ(rq.has(60) ? rq.get(60) : "", c.f60);
        EXPECT_EQ(rq.get(35).size(), 11u);
        EXPECT_EQ(static_cast<std::uint8_t>(rq.get(35)[10]), 0x10);
        EXPECT_EQ(rq.digits.at(36), 23);
        EXPECT_EQ(static_cast<std::uint8_t>(rq.get(36)[11]), 0x20);
    }
    char yy[3];
    std::snprintf(yy, sizeof yy, "%02u", unsigned(platform::LocalTimeNow().year % 100));
    EXPECT_EQ(pp->ReplyTradeTime, std::string(yy) + "1227120000");
    EXPECT_EQ(pp->ReplyReferenceNo, "SIM000000001");
    EXPECT_EQ(pp->BalanceText, "1.00");
    EXPECT_EQ(pp->PointsText, "-2.50");
    EXPECT_EQ(pp->MakerPointsText, "");
    EXPECT_EQ(PrepaidMessages::BalanceGroup("C000000012345"), "123.45");
    EXPECT_EQ(PrepaidMessages::BalanceGroup("D000000000005"), "-0.05");
    EXPECT_EQ(PrepaidMessages::BalanceGroup("C000000000000"), "0.00");
    EXPECT_EQ(PrepaidMessages::BalanceGroup("C123456789012"), "1234567890.12");

    // "A0" on a trade makes the next one sign on again.
    WriteTerParam(&db, "tpktak_8", "00");
    s.code = "A0";
    host.scriptIso("0200", s);
    EXPECT_EQ(pp->HostSale(1, 0), 0xA0);
    EXPECT_EQ(param("Integrate_sign"), "");
    EXPECT_EQ(param("tpktak_8"), "");
}

TEST_F(Prepaid, NothingIsSentWithoutTheMacOrTheKeyedTail) {
    signedOn();
    const std::size_t sent = host.isoRequests().size();
    trade.PosMode = 3;
    trade.ManualCardNo = u"8800776655443322119";
    WriteTerParam(&db, kKeyedTrackTailParam, "");
    EXPECT_EQ(pp->HostSale(0, 0), -1);
    EXPECT_EQ(pp->echaxun(0), -1);
    WriteTerParam(&db, kKeyedTrackTailParam, kTail);
    trade.macCommand = [](int, const std::uint8_t*, int) { return 0; };
    EXPECT_EQ(pp->HostSale(0, 0), -1);
    EXPECT_EQ(pp->eunsale(1, 0), -1);
    EXPECT_EQ(pp->echangepassword(0), -1);
    EXPECT_EQ(pp->CardActivationRequest(0), -1);
    EXPECT_EQ(host.isoRequests().size(), sent);
}

TEST_F(Prepaid, VoidBalancePasswordAndActivation) {
    signedOn();
    swipeWithPin();
    pp->OrigTraceNo = u"000417";
    pp->OrigOrderNo = u"000123XYZ";
    ASSERT_EQ(pp->eunsale(1, 0), 0);
    sim::iso::Message rq = lastIso();
    EXPECT_EQ(rq.get(3), bytes({0x22, 0, 0}));
    EXPECT_EQ(rq.get(62), "000417");
    EXPECT_EQ(rq.get(63), "000123");
    EXPECT_STREQ(trade.BatchNo, "000123");
    ASSERT_EQ(pp->eunsale(2, 0), 0);
    EXPECT_EQ(lastIso().get(3), bytes({0x20, 0, 0}));

    ASSERT_EQ(pp->echaxun(0), 0);
    rq = lastIso();
    EXPECT_EQ(rq.type, "0100");
    EXPECT_EQ(rq.get(3), bytes({0x92, 0, 0}));
    EXPECT_FALSE(rq.has(4));
    EXPECT_EQ(rq.get(47), "01");
    EXPECT_EQ(pp->BalanceText, "123.45");

    ASSERT_EQ(pp->CardActivationRequest(0), 0);
    EXPECT_EQ(lastIso().get(3), bytes({0x90, 0, 0}));

    // The password change: entry mode 021 always, old block in 52, new in 62,
    // and no field 52 once the old block was wiped.
    trade.PosMode = 1;
    std::memcpy(pp->OldPinBlock, "\x5A\x11\x22\x33\x44\x55\x66\x77", 8);
    std::memcpy(pp->NewPinBlock, "\xA5\x88\x99\xAA\xBB\xCC\xDD\xEE", 8);
    pp->BalanceText = "kept";
    ASSERT_EQ(pp->echangepassword(0), 0);
    rq = lastIso();
    EXPECT_EQ(rq.get(3), bytes({0x96, 0, 0}));
    EXPECT_EQ(rq.get(22), bytes({0x00, 0x21}));
    EXPECT_EQ(rq.get(52), "\x5A\x11\x22\x33\x44\x55\x66\x77");
    EXPECT_EQ(rq.get(62), "\xA5\x88\x99\xAA\xBB\xCC\xDD\xEE");
    EXPECT_FALSE(rq.has(34));
    EXPECT_EQ(pp->BalanceText, "kept");
    pp->WipeCardData();
    swipeWithPin();
    std::memcpy(pp->NewPinBlock, "\xA5\x88\x99\xAA\xBB\xCC\xDD\xEE", 8);
    ASSERT_EQ(pp->echangepassword(0), 0);
    EXPECT_FALSE(lastIso().has(52));
}

TEST_F(Prepaid, OrderQueryAndPrintResult) {
    signedOn();
    BankHostIsoScript s;
    s.set[2] = "8800776655443322119";
    s.set[3] = "010000";
    s.set[4] = "000000004321";
    s.set[57] = "SIMNOTE";
    host.scriptIso("0100", s);
    ASSERT_EQ(pp->equery(), 0);
    sim::iso::Message rq = lastIso();
    EXPECT_EQ(rq.get(3), bytes({0x99, 0x99, 0x98}));
    EXPECT_FALSE(rq.has(2));
    EXPECT_FALSE(rq.has(64));
    EXPECT_EQ(rq.get(63), "000001");
    EXPECT_EQ(pp->OrigProcessingCode, 10000);
    EXPECT_EQ(pp->ReplyField57Text, "SIMNOTE");
    EXPECT_EQ(pp->CardNumberText, "8800776655443322119");
    EXPECT_EQ(trade.ManualCardNo, u"8800776655443322119");
    EXPECT_EQ(trade.Amount, 4321);

    // A refusal captures nothing; a reply that does not decipher gives 96 (0x60).
    pp->OrigProcessingCode = 0;
    s.code = "25";
    host.scriptIso("0100", s);
    EXPECT_EQ(pp->equery(), 0x25);
    EXPECT_EQ(pp->OrigProcessingCode, 0);
    s.garbled = true;
    host.scriptIso("0100", s);
    EXPECT_EQ(pp->equery(), 0x60);

    const std::size_t before = host.isoRequests().size();
    EXPECT_EQ(pp->printresult("no paper"), 0);
    ASSERT_TRUE([&] {
        for (int i = 0; i < 50 && host.isoRequests().size() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return host.isoRequests().size() == before + 1;
    }());
    rq = lastIso();
    EXPECT_EQ(rq.get(3), bytes({0x90, 0x00, 0x09}));
    EXPECT_EQ(rq.get(61), "no paper");
    EXPECT_EQ(rq.get(56), "PO2026122700017");
}

// The logistics host's recharge: the stand-in MAC command answers in lower case.
struct Logistics : Prepaid {
    sim::LogisticsHostSim lg;
    int macLength = 0;
    void SetUp() override {
        Prepaid::SetUp();
        trade.tcp = std::make_unique<CHostSocket>();
        ASSERT_TRUE(trade.tcp->doconnect("127.0.0.1", lg.port()));
        pp->ReconnectHost = "127.0.0.1";
        pp->ReconnectPort = lg.port();
        pp->LogisticsWaitMs = 300;
        WriteTerParam(&db, "Batch", "000321");
        std::memcpy(trade.BatchNo, "000320", 6);
        trade.macCommand = [this](int, const std::uint8_t*, int n) {
            macLength = n;
            std::strcpy(trade.MacText, "a1b2c3d4e5f60718");
            return 1;
        };
    }
};

TEST_F(Logistics, CashAndBankCardRecharges) {
    trade.PosMode = 3;
    ASSERT_EQ(pp->LogisticsRechargeRequest(0), 0);
    ASSERT_EQ(lg.requests().size(), 1u);
    sim::LogisticsHostRequest rq = lg.requests()[0];
    EXPECT_EQ(rq.tpdu, bytes({0x60, 0x00, 0x77, 0x00, 0x00}));
    EXPECT_EQ(rq.header, bytes({0x60, 0x22, 0, 0, 0, 0}));
    EXPECT_EQ(rq.message.type, "0200");
    EXPECT_EQ(rq.message.text(2), std::string(19, '0'));
    EXPECT_EQ(rq.message.text(3), "710000");
    EXPECT_EQ(rq.message.text(4), "000000002500");
    EXPECT_EQ(rq.message.text(22), "000");
    EXPECT_EQ(rq.message.text(60), "6600032000050");
    EXPECT_EQ(rq.message.text(64), "A1B2C3D4");
    EXPECT_FALSE(rq.message.text(35));
    std::string f62 = rq.message.stored.at(62).substr(0, std::size_t(rq.message.lengths.at(62)));
    ASSERT_EQ(f62.size(), 3u + 119u);
    EXPECT_EQ(f62.substr(0, 15), "123456789012345");
    EXPECT_EQ(f62.substr(40, 3), "011");
    EXPECT_EQ(f62.substr(63, 3), std::string(3, '\0'));
    EXPECT_STREQ(trade.BatchNo, "000321");
    char yy[3];
    std::snprintf(yy, sizeof yy, "%02u", unsigned(platform::LocalTimeNow().year % 100));
    EXPECT_EQ(pp->ReplyTradeTime, std::string(yy) + "1227093015");
    EXPECT_EQ(pp->ReplyReferenceNo, "LGS000000077");

    // Bank card: its number masked in field 2 ('*' as 0 nibbles); the member card's tracks in 62.
    trade.PosMode = 1;
    std::strcpy(link->UnionPayTrack2, "376611220033445566=3012120000000000999");
    std::strcpy(link->UnionPayTrack3, "009123456789");
    std::strcpy(trade.Track2Data, "378800123456789012345=30011200000000777");
    std::strcpy(trade.Track3Data, "009987654321");
    std::memcpy(link->UnionPayPinBlock, "\x3C\x11\x22\x33\x44\x55\x66\x77", 8);
    ASSERT_EQ(pp->LogisticsRechargeRequest(1), 0);
    rq = lg.requests().back();
    EXPECT_EQ(rq.message.text(2), "6611220000005566");
    EXPECT_EQ(pp->CardNumberText, "661122******5566");
    EXPECT_EQ(rq.message.text(3), "700000");
    EXPECT_EQ(rq.message.text(22), "021");
    EXPECT_EQ(rq.message.text(60), "6700032100050");
    f62 = rq.message.stored.at(62).substr(0, std::size_t(rq.message.lengths.at(62)));
    EXPECT_EQ(f62.substr(40, 3), "021");
    EXPECT_EQ(f62.substr(43, 20), std::string("8800123456789012345") + '\0');
    EXPECT_EQ(f62.substr(63, 2), bytes({0x00, 0x25}));
    EXPECT_EQ(f62[63 + 2 + 37], '\x09');
    EXPECT_EQ(f62.size(), 37u + 9u + 3u + 119u);
    EXPECT_EQ(std::string(rq.message.stored.at(52), 0, 8), "\x3C\x11\x22\x33\x44\x55\x66\x77");
}

TEST_F(Logistics, AttemptsCodesAndTheMac) {
    trade.PosMode = 3;
    struct Case {
        const char* name;
        int answerAttempt;
        std::optional<std::string> code;
        int result;
        std::size_t sends;
    };
    const Case cases[] = {
        {"the second attempt answered", 2, "00", 0, 2},
        {"none answered", 4, "00", -2, 3},
        {"refused 51", 1, "51", 0x51, 1},
        {"no field 39", 1, std::nullopt, -1, 1},
    };
    std::size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lg.script(int(before) + c.answerAttempt, c.code);
        EXPECT_EQ(pp->LogisticsRechargeRequest(0), c.result);
        const auto seen = lg.requests();
        ASSERT_EQ(seen.size(), before + c.sends);
        // A resend is the same frame with the same trace number.
        EXPECT_EQ(seen.back().message.text(11), seen[before].message.text(11));
        before = seen.size();
    }
    EXPECT_EQ(trade.WaitTimeout, 300);

    trade.macCommand = [](int, const std::uint8_t*, int) { return 0; };
    EXPECT_EQ(pp->LogisticsRechargeRequest(0), -1);
    EXPECT_EQ(lg.requests().size(), before);
}

TEST_F(Logistics, SignOnsGoToTheSignOnHostAndBack) {
    WriteTerParam(&db, kSignOnHostParam, "127.0.0.1");
    pp->SignOnBankPort = pp->SignOnKeyPort = host.port();
    WriteTerParam(&db, "Integrate_sign", "");
    EXPECT_EQ(pp->SignInLogisticsAndCard(20261227), 1);
    EXPECT_EQ(param("Integrate_sign"), "1");
    EXPECT_EQ(param("SignInDate"), "20261227");
    EXPECT_EQ(param("tpktak_8"), sim::BankHostSim::kIsoWorkingKeys);
    ASSERT_EQ(host.isoRequests().size(), 1u);
    // Signed on: no key sign-on, the bank sign-on every time, then the trade's host again.
    EXPECT_EQ(pp->SignInLogisticsAndCard(20261227), 1);
    EXPECT_EQ(pp->Logistics_sign(), 1);
    EXPECT_EQ(host.isoRequests().size(), 1u);
    EXPECT_EQ(host.requests().back().type, 10);
    trade.PosMode = 3;
    EXPECT_EQ(pp->LogisticsRechargeRequest(0), 0);
    EXPECT_EQ(lg.requests().size(), 1u);
    WriteTerParam(&db, kSignOnHostParam, "");
    EXPECT_EQ(pp->Logistics_sign(), -1);
}

}  // namespace
}  // namespace brisko::test

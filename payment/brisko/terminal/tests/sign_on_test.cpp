// The bank sign-on against the simulated front end, loading the day's keys
// into the simulated pad; the stored day's keys.
#include <array>

#include "hostlink/host_socket.h"
#include "platform/clock.h"
#include "sim/bankhost_sim.h"
#include "terminal_fixture.h"
#include "txncore/utilities.h"

using namespace brisko;
using namespace brisko::test;

namespace {

std::string hexOf(const sim::Bytes& b) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (auto v : b) {
        s += kHex[v >> 4];
        s += kHex[v & 0xF];
    }
    return s;
}

// Byte i is 0x30 + 5i, cut to eight bits: it wraps at i = 42, where 258 becomes 2. The step is
// odd, so no value repeats within a block and a swapped or shifted half is noticed.
sim::Bytes testKeys(std::size_t n) {
    sim::Bytes k(n);
    for (std::size_t i = 0; i < n; ++i) k[i] = static_cast<std::uint8_t>(0x30 + i * 5);
    return k;
}

// Swaps the two halves: of 24 bytes, 12 to 23 come first and then 0 to 11. The host sends the keys
// in the one order; the terminal and the store take the other.
sim::Bytes takFirst(const sim::Bytes& k) {
    sim::Bytes r(k.begin() + static_cast<long>(k.size() / 2), k.end());
    r.insert(r.end(), k.begin(), k.begin() + static_cast<long>(k.size() / 2));
    return r;
}

// Puts the link between a simulated terminal and a simulated front end, with the account, terminal
// number and versions that sigin sends. Status texts are collected in shown. The envelope is
// declared before the host because the host is constructed from it.
struct SignOn : TerminalFixture {
    sim::TerminalSim pad{sim::Protocol::Plain};
    std::array<std::uint8_t, 16> envelope{};
    sim::BankHostSim host{envelope};
    std::vector<std::string> shown;

    void SetUp() override {
        TerminalFixture::SetUp();
        openOn(pad);
        trade.tcp = std::make_unique<CHostSocket>();
        ASSERT_TRUE(trade.tcp->doconnect("127.0.0.1", host.port()));
        trade.Account = u"123456789012345";
        trade.TerminalNo = u"12345678";
        link->TerminalHardwareVersion = u"0005";
        link->TerminalSoftwareVersion = u"0102";
        link->SetStatusText = [this](const char* t) { shown.emplace_back(t); };
    }
    // Scripts the host's reply to a message of type 10, the sign-on request, with a reply type,
    // body and answer code of the test's choice.
    void answer(int type, const std::string& body, const char* code = "000") {
        sim::BankHostScript s;
        s.code = code;
        s.replyType = type;
        s.body = body;
        host.script(10, s);
    }
};

}  // namespace

TEST_F(SignOn, PlainKeysGoToThePadTakFirstAndAreStored) {
    const sim::Bytes keys = testKeys(24);
    // The body is the eight-character terminal number and then the keys as hexadecimal, 48 digits
    // for 24 bytes.
    answer(11, "12345678" + hexOf(keys));
    ASSERT_EQ(link->sigin(), 1);
    EXPECT_EQ(pad.storedKeyBlock(), takFirst(keys));
    EXPECT_EQ(param("YLtpktak_8"), hexOf(takFirst(keys)));
    EXPECT_EQ(link->EncryptMode, 0);
    const sim::BankHostRequest r = host.requests().back();
    EXPECT_FALSE(r.enciphered);
    // The head has 65 characters, followed by the 15 of the account and the 8 of the terminal
    // number: 88, which the first four digits repeat as 0088.
    ASSERT_EQ(r.message.size(), 88u);
    EXPECT_EQ(r.message.substr(0, 4), "0088");
    EXPECT_EQ(r.message.substr(28, 4), "0010");
    // These 19 characters end the head at 65. The 0005 and 0102 in them are the hardware and
    // software versions set by the fixture.
    EXPECT_EQ(r.message.substr(46, 19), "000" "07" "0005" "0102" "000000");
    EXPECT_EQ(r.message.substr(65), "12345678901234512345678");
}

TEST_F(SignOn, FullEncryptionKeysSwitchTheMode) {
    const sim::Bytes keys = testKeys(48);
    // Reply type 111 brings 48 bytes, which go to the terminal with command 1103 instead of 1003
    // and are stored under YLtpktak_16.
    answer(111, "12345678" + hexOf(keys));
    ASSERT_EQ(link->sigin(), 1);
    EXPECT_EQ(link->EncryptMode, 1);
    EXPECT_EQ(pad.framesWith("1103").size(), 1u);
    EXPECT_EQ(pad.storedKeyBlock(), takFirst(keys));
    EXPECT_EQ(param("YLtpktak_16"), hexOf(takFirst(keys)));

    // 94 characters: the mode is already switched, nothing is loaded.
    link->EncryptMode = 0;
    // 94 digits are 47 bytes, one short. The count of 1103 frames stays at the one from the first
    // sign-on.
    answer(111, "12345678" + hexOf(keys).substr(0, 94));
    EXPECT_EQ(link->sigin(), -1);
    EXPECT_EQ(link->EncryptMode, 1);
    EXPECT_EQ(pad.framesWith("1103").size(), 1u);
}

TEST_F(SignOn, ARefusedLoadClearsTheDaysValues) {
    WriteTerParam(&db, "YLSignInDate", "20261227");
    WriteTerParam(&db, "YLtpktak_8", "OLD");
    sim::Script refuse;
    refuse.status = "01";
    pad.script("1003", refuse);
    answer(11, "12345678" + hexOf(testKeys(24)));
    // Both the date and the old keys must go: if they stayed, the next start would take the day as
    // signed on with keys that the terminal does not hold.
    EXPECT_EQ(link->sigin(), -1);
    EXPECT_EQ(param("YLSignInDate"), "");
    EXPECT_EQ(param("YLtpktak_8"), "");
}

TEST_F(SignOn, RefusalsAndLocalChecks) {
    // The code 005 is shown as 5, without its leading zeros, followed by the host's text.
    answer(11, "12345678" + hexOf(testKeys(24)), "005");
    EXPECT_EQ(link->sigin(), -2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back(), "签到错误：错误码=5 SIMULATED HOST  ");

    // The reply names another terminal number than the one the link read from its terminal, so its
    // keys must not be loaded.
    answer(11, "87654321" + hexOf(testKeys(24)));
    EXPECT_EQ(link->sigin(), -2);
    EXPECT_EQ(shown.back(), "签到错误：获得终端号不等于机具终端号");

    // A reply of a type that brings no sign-on keys is refused with -1. The empty frame list
    // covers the two refusals above as well.
    answer(13, "12345678" + hexOf(testKeys(24)));
    EXPECT_EQ(link->sigin(), -1);
    EXPECT_TRUE(pad.framesWith("1003").empty());

    const std::size_t sent = host.requests().size();
    // An account of 14 characters instead of 15 is turned down before anything is sent, which the
    // unchanged request count proves.
    trade.Account = u"12345678901234";
    EXPECT_EQ(link->sigin(), -1);
    EXPECT_EQ(host.requests().size(), sent);

    trade.Account = u"123456789012345";
    trade.tcp.reset();
    EXPECT_EQ(link->sigin(), -1);
}

TEST_F(SignOn, TheStoredDaysKeysAndTheirLoad) {
    const std::string today = std::to_string(txncore::TodayNumber());
    // Room for the longest keys, 96 hexadecimal digits, and the NUL.
    char keys[97] = {};
    int len = 0;
    // A result of 1 means that a sign-on is needed, 0 that the day's keys were handed out. The
    // call that finds no date also writes today's.
    EXPECT_EQ(link->CheckBankSignInDate(keys, sizeof keys, &len), 1);  // nothing stored
    EXPECT_EQ(param("YLSignInDate"), today);
    EXPECT_EQ(link->CheckBankSignInDate(keys, sizeof keys, &len), 1);  // today, but no keys
    const std::string k8 = hexOf(testKeys(24)), k16 = hexOf(testKeys(48));
    WriteTerParam(&db, "YLtpktak_16", k16.c_str());
    EXPECT_EQ(link->CheckBankSignInDate(keys, sizeof keys, &len), 0);
    EXPECT_EQ(std::string(keys), k16);
    EXPECT_EQ(len, 96);
    // With both sets stored, the short keys are the ones returned.
    WriteTerParam(&db, "YLtpktak_8", k8.c_str());
    EXPECT_EQ(link->CheckBankSignInDate(keys, sizeof keys, &len), 0);
    EXPECT_EQ(std::string(keys), k8);
    // An old date makes the stored keys useless: the result is 1 although both sets are still
    // there, and the date moves to today.
    WriteTerParam(&db, "YLSignInDate", "20200101");
    EXPECT_EQ(link->CheckBankSignInDate(keys, sizeof keys, &len), 1);
    EXPECT_EQ(param("YLSignInDate"), today);

    const struct { std::string text; const char* refuse; int result; sim::Bytes loaded; bool k8Left, k16Left; } loads[] = {
        {k8, nullptr, 1, testKeys(24), true, true},
        {k16, nullptr, 2, testKeys(48), true, true},
        {k8, "1003", -1, {}, false, true},
        {k16, "1103", -1, {}, true, false},
        {k8 + "00", nullptr, -2, {}, false, false},
    };
    // The length of the text decides: 48 digits load with 1003 and return 1, 96 load with 1103 and
    // return 2, and another length such as 50 returns -2. The keys go out as they stand, because
    // the halves were already swapped when they were stored.
    for (const auto& l : loads) {
        SCOPED_TRACE(l.text.size());
        // Written again on each pass, since a failed load clears some of them.
        WriteTerParam(&db, "YLSignInDate", today.c_str());
        WriteTerParam(&db, "YLtpktak_8", k8.c_str());
        WriteTerParam(&db, "YLtpktak_16", k16.c_str());
        if (l.refuse) {
            sim::Script s;
            s.status = "02";
            pad.script(l.refuse, s);
        }
        const int n = static_cast<int>(l.text.size());
        EXPECT_EQ(link->SendKeysToTerminal(l.text.c_str(), &n), l.result);
        if (l.result > 0) {
            EXPECT_EQ(pad.storedKeyBlock(), l.loaded);
            EXPECT_EQ(param("YLSignInDate"), today);
        } else {
            EXPECT_EQ(param("YLSignInDate"), "");
        }
        // A refused load clears the keys of its own length and leaves the other set. A wrong
        // length clears both.
        EXPECT_EQ(param("YLtpktak_8").empty(), !l.k8Left);
        EXPECT_EQ(param("YLtpktak_16").empty(), !l.k16Left);
    }
    EXPECT_EQ(link->SendKeysToTerminal(nullptr, nullptr), -1);
}

TEST_F(SignOn, PrepaidClearsAndHexParameters) {
    for (const char* p : {"Integrate_sign", "SignInDate", "tpktak_8", "tpktak_16"}) WriteTerParam(&db, p, "x");
    link->ClearPrepaidSignIn();
    // The joined text is empty only if each of the three is, so one comparison checks them
    // together.
    EXPECT_EQ(param("Integrate_sign") + param("SignInDate") + param("tpktak_8"), "");
    EXPECT_EQ(param("tpktak_16"), "x");
    WriteTerParam(&db, "SignInDate", "x");
    link->ClearPrepaidSignIn16();
    EXPECT_EQ(param("SignInDate") + param("tpktak_16"), "");

    const std::uint8_t b[] = {0x00, 0xAB, 0x7F};
    link->WriteTerParamHex("Probe", b, 3);
    EXPECT_EQ(param("Probe"), "00AB7F");
    std::uint8_t back[3] = {};
    // The 6 counts hexadecimal digits, while the result counts the bytes written, 3.
    EXPECT_EQ(link->ReadTerParamHex("Probe", back, 6), 3);
    EXPECT_EQ(std::memcmp(back, b, 3), 0);
    const platform::CalendarTime day{2026, 12, 0, 27, 23, 59, 59, 0};
    platform::SetLocalTimeForTests(&day);
    // Year, month and day are packed into one number, not written as decimal digits: 2026 * 65536
    // + 12 * 256 + 27 is 132779035.
    EXPECT_EQ(TerminalLink::TodayAsNumber(), 2026 * 65536 + 12 * 256 + 27);
    // The set time outlasts the test unless it is taken back, and later tests compare with today's
    // date.
    platform::SetLocalTimeForTests(nullptr);
}

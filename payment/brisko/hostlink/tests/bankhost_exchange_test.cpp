// The link against the simulated front-end host, which has its own cipher and framing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "hostlink/host_link.h"
#include "hostlink/ter_params.h"
#include "sim/bankhost_sim.h"
#include "testkit/temp_dir.h"
#include "txncore/local_param_db.h"

using namespace brisko;
using namespace std::chrono_literals;

namespace {

struct BankHost : ::testing::Test {
    std::array<std::uint8_t, 16> key{0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78,
                                     0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0};
    sim::BankHostSim host{key};
    testkit::TempDir dir{"brisko"};
    txncore::CLocalParamDb db{txncore::StoreForm::CashierControl};
    TradeState t;

    void SetUp() override {
        ASSERT_EQ(db.Open((dir.path() / "brisko.sqlite").string()), 0);
        t.store = &db;
        WriteTerParam(&db, kHostEnvelopeKeyParam, "0F1E2D3C4B5A69788796A5B4C3D2E1F0");
        t.tcp = std::make_unique<CHostSocket>();
        ASSERT_TRUE(t.tcp->doconnect("127.0.0.1", host.port()));
        t.MessageCounter = 77;
    }
    HostWait exchange(const char* type, int len = 90, std::chrono::milliseconds period = 5000ms,
                      const std::string& body = std::string()) {
        std::memset(t.RequestBlock, 'r', sizeof t.RequestBlock);
        std::memcpy(t.RequestBlock + 65, body.data(), body.size());
        char l[5];
        std::snprintf(l, sizeof l, "%04d", len);
        std::memcpy(t.RequestBlock, l, 4);
        StampRequestSerial(t);
        std::memcpy(t.RequestBlock + 28, type, 4);
        StampRequestTime(t);
        std::memcpy(t.RequestBlock + 46, "000", 3);
        if (sendtcpdata(t) <= 0) return HostWait::Refused;
        return WaitReply(t, period, [this] { return DecryptHostReply(t); });
    }
};

}  // namespace

TEST_F(BankHost, CodesComeBackEncipheredAndPlain) {
    const struct { const char* type; const char* code; int status; bool cipher; int reply; } cases[] = {
        {"0019", "000", 0, true, 20},  {"0022", "005", 5, true, 23},
        {"0014", "012", 18, false, 15}, {"0016", "0A0", 160, true, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        sim::BankHostScript script;
        script.code = c.code;
        host.script(std::atoi(c.type), script);
        ASSERT_EQ(exchange(c.type), HostWait::Reply);
        EXPECT_EQ(t.ReplyStatus, c.status);
        EXPECT_EQ(t.ReplyType, c.reply);
        EXPECT_EQ(std::string(t.ReplySerial, 24), std::string(t.SavedSerial, 24));
        const sim::BankHostRequest seen = host.requests().back();
        EXPECT_EQ(seen.enciphered, c.cipher);
        EXPECT_EQ(seen.message, std::string(reinterpret_cast<char*>(t.RequestBlock), 90));
    }
    const auto all = host.requests();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].serial, "000000000000000000000077");
    EXPECT_EQ(all[1].serial, "000000000000000000000078");
}

TEST_F(BankHost, AnotherSerialIsSkippedAndASilentHostTimesOut) {
    sim::BankHostScript other;
    other.otherSerial = true;
    host.script(19, other);
    ASSERT_EQ(exchange("0019"), HostWait::Reply);
    EXPECT_EQ(std::string(t.ReplySerial, 24), "000000000000000000000077");

    sim::BankHostScript silent;
    silent.silent = true;
    host.script(22, silent);
    EXPECT_EQ(exchange("0022", 90, 400ms), HostWait::Deadline);
}

TEST_F(BankHost, AnAnswerAfterTheCallersTimeOutIsNotTakenForTheNextRequest) {
    sim::BankHostScript late;
    late.delay = 800ms;
    host.script(19, late);
    EXPECT_EQ(exchange("0019", 90, 300ms), HostWait::Deadline);
    // The late answer of 19 arrives while 22 waits on the same link.
    ASSERT_EQ(exchange("0022", 90, 5000ms), HostWait::Reply);
    EXPECT_EQ(t.ReplyType, 23);  // the answer to 22, not the late 20
    EXPECT_EQ(std::string(t.ReplySerial, 24), std::string(t.SavedSerial, 24));
    EXPECT_EQ(host.requests().size(), 2u);
}

TEST_F(BankHost, SignOnAndDialPermissionAnswersCarryTheirBodies) {
    const std::string signOn = "123456789012345" "TERM0001";
    ASSERT_EQ(exchange("0010", 88, 5000ms, signOn), HostWait::Reply);
    EXPECT_EQ(t.ReplyType, 11);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.ReplyBody), 8 + 48),
              std::string("TERM0001") + sim::BankHostSim::kSignOnKeys24);
    sim::BankHostScript full;
    full.fullEncryption = true;
    host.script(10, full);
    ASSERT_EQ(exchange("0010", 88, 5000ms, signOn), HostWait::Reply);
    EXPECT_EQ(t.ReplyType, 111);
    EXPECT_EQ(t.ReplyLength, 65 + 8 + 96);

    // Merchant, permit code, the dial-up merchant and terminal, the order number, the verdict.
    const std::string dial = "123456789012345" "987654321098765" "DIALTERM" "0000" "ORDER000000000000001";
    const struct { const char* verdict; } verdicts[] = {{"00000001"}, {"00000002"}};
    for (const auto& v : verdicts) {
        sim::BankHostScript s;
        s.verdict = v.verdict;
        host.script(101, s);
        ASSERT_EQ(exchange("0101", 176, 5000ms, dial), HostWait::Reply);
        EXPECT_EQ(t.ReplyType, 102);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(t.ReplyBody), 74),
                  std::string("123456789012345") + "PERMIT01" + "987654321098765" + "DIALTERM" +
                      "ORDER000000000000001" + v.verdict);
    }
    // Echo faults: every number the answer repeats comes back altered.
    sim::BankHostScript spoiled;
    spoiled.echoFault = true;
    host.script(10, spoiled);
    host.script(101, spoiled);
    ASSERT_EQ(exchange("0010", 88, 5000ms, signOn), HostWait::Reply);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.ReplyBody), 8), "9ERM0001");
    ASSERT_EQ(exchange("0101", 176, 5000ms, dial), HostWait::Reply);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t.ReplyBody), 66),
              std::string("923456789012345") + "PERMIT01" + "887654321098765" + "9IALTERM" + "9RDER000000000000001");

    sim::BankHostScript query;
    query.replyType = 21;
    host.script(14, query);
    ASSERT_EQ(exchange("0014"), HostWait::Reply);
    EXPECT_EQ(t.ReplyType, 21);
}

TEST_F(BankHost, WireFaultsOfTextFrames) {
    const struct {
        sim::BankHostFault fault;
        HostWait wait;
    } cases[] = {
        {sim::BankHostFault::Split, HostWait::Reply},    // taken once its last byte is there
        {sim::BankHostFault::Merged, HostWait::Reply},   // another serial's answer first, in the same segment
        {sim::BankHostFault::Oversize, HostWait::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fault));
        sim::BankHostScript s;
        s.fault = c.fault;
        host.script(19, s);
        EXPECT_EQ(exchange("0019", 90, 20000ms), c.wait);
        if (c.wait == HostWait::Reply) {
            EXPECT_EQ(std::string(t.ReplySerial, 24), std::string(t.SavedSerial, 24));
        }
        // The client starts afresh on a new connection, as a new trade does.
        t.tcp = std::make_unique<CHostSocket>();
        ASSERT_TRUE(t.tcp->doconnect("127.0.0.1", host.port()));
    }
    sim::BankHostScript hangUp;
    hangUp.fault = sim::BankHostFault::Close;
    host.script(22, hangUp);
    EXPECT_EQ(exchange("0022", 90, 20000ms), HostWait::Refused);
    EXPECT_FALSE(t.tcp->connected());

    t.tcp = std::make_unique<CHostSocket>();
    ASSERT_TRUE(t.tcp->doconnect("127.0.0.1", host.port()));
    // The result notice goes unanswered; the print status gets a bare acknowledgement.
    EXPECT_EQ(exchange("0103", 90, 300ms), HostWait::Deadline);
    EXPECT_EQ(exchange("0018", 90, 20000ms), HostWait::Reply);
    EXPECT_EQ(t.ReplyType, 18);
    EXPECT_EQ(t.ReplyLength, 65);
    EXPECT_EQ(host.requests().size(), 6u);
}

// The ISO road: the control's codec and envelope on one side, the host's own on the other.
struct BankHostIso : BankHost {
    std::array<std::uint8_t, 8> isoKey{0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE};
    void SetUp() override {
        BankHost::SetUp();
        host.setIsoKey(isoKey);
        WriteTerParam(&db, kIsoEnvelopeKeyParam, "13579BDF02468ACE");
        t.TerminalNo = u"12345678";
        t.Account = u"123456789012345";
    }
    int signOn(std::chrono::milliseconds period = 5000ms) {
        return IsoExchange(t, "0800", {{3, "960000"}, {11, "000123"}, {41, "12345678"}, {42, "123456789012345"}},
                           period);
    }
};

TEST_F(BankHostIso, SignOnBothWaysAndTheSharedTraceCounter) {
    ASSERT_EQ(signOn(), 0);
    const codec::CIso8583Fields& reply = t.pos->Reply();
    EXPECT_STREQ(reply.MessageType(), "0810");
    EXPECT_EQ(reply.GetFieldText(39).value_or(""), "00");
    EXPECT_EQ(reply.GetFieldText(11).value_or(""), "000123");
    EXPECT_EQ(reply.GetFieldText(41).value_or(""), "12345678");
    EXPECT_EQ(reply.GetFieldText(63).value_or(""), "000001");
    const codec::IsoFieldValue* keys = reply.Field(62);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->size, 24);
    char hex[64] = {};
    for (int i = 0; i < 24; ++i) std::snprintf(hex + 2 * i, 3, "%02X", keys->data[i]);
    EXPECT_STREQ(hex, sim::BankHostSim::kIsoWorkingKeys);

    ASSERT_EQ(signOn(), 0);
    const auto seen = host.isoRequests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].tpdu, std::string("\x60\x22\x00\x80\x00\x00", 6));
    EXPECT_EQ(seen[0].envelope.terminal, "12345678");
    EXPECT_EQ(seen[0].envelope.type, "0800");
    EXPECT_EQ(seen[0].envelope.trace, "000000");
    EXPECT_EQ(seen[1].envelope.trace, "000001");
    EXPECT_EQ(seen[0].message.type, "0800");
    EXPECT_EQ(seen[0].message.get(3), std::string("\x96\x00\x00", 3));
    EXPECT_EQ(seen[0].message.get(11), std::string("\x00\x01\x23", 3));
    EXPECT_EQ(seen[0].message.get(42), "123456789012345");
}

TEST_F(BankHostIso, CodesNoticesAndWireFaults) {
    sim::BankHostIsoScript refused;
    refused.code = "A0";
    refused.set = {{54, "C000000000005D000000000100"}};
    host.scriptIso("0200", refused);
    ASSERT_EQ(IsoExchange(t, "0200", {{3, "000000"}, {4, "000000001234"}, {11, "000124"}}, 5000ms), 0);
    EXPECT_STREQ(t.pos->Reply().MessageType(), "0210");
    EXPECT_EQ(t.pos->Reply().GetFieldText(39).value_or(""), "A0");
    EXPECT_EQ(t.pos->Reply().GetFieldText(4).value_or(""), "000000001234");
    EXPECT_EQ(t.pos->Reply().GetFieldText(54).value_or(""), "C000000000005D000000000100");

    // The print-result notice is taken without an answer.
    EXPECT_EQ(IsoExchange(t, "0200", {{3, "900009"}, {11, "000125"}}, 300ms), -2);
    EXPECT_EQ(host.isoRequests().size(), 2u);

    const struct {
        const char* what;
        sim::BankHostIsoScript script;
        int result;
    } cases[] = {
        {"split", [] { sim::BankHostIsoScript s; s.fault = sim::BankHostFault::Split; return s; }(), 0},
        {"empty frame first", [] { sim::BankHostIsoScript s; s.fault = sim::BankHostFault::Merged; return s; }(), 0},
        {"oversize", [] { sim::BankHostIsoScript s; s.fault = sim::BankHostFault::Oversize; return s; }(), -2},
        {"under another key", [] { sim::BankHostIsoScript s; s.garbled = true; return s; }(), -2},
        {"silent", [] { sim::BankHostIsoScript s; s.silent = true; return s; }(), -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.scriptIso("0100", c.script);
        const auto start = std::chrono::steady_clock::now();
        const auto period = c.script.silent ? 300ms : 20000ms;
        EXPECT_EQ(IsoExchange(t, "0100", {{3, "310000"}, {11, "000126"}}, period), c.result);
        // Nothing but silence waits the period out.
        if (!c.script.silent) {
            EXPECT_LT(std::chrono::steady_clock::now() - start, 10000ms);
        }
        t.tcp = std::make_unique<CHostSocket>();
        ASSERT_TRUE(t.tcp->doconnect("127.0.0.1", host.port()));
    }
    sim::BankHostIsoScript echo;
    echo.echoFault = true;
    host.scriptIso("0100", echo);
    ASSERT_EQ(IsoExchange(t, "0100", {{3, "310000"}, {11, "000127"}, {41, "12345678"}}, 5000ms), 0);
    EXPECT_EQ(t.pos->Reply().GetFieldText(11).value_or(""), "999999");
    EXPECT_EQ(t.pos->Reply().GetFieldText(41).value_or(""), "ECHOFALT");

    sim::BankHostIsoScript noCode;
    noCode.code = "";
    noCode.drop = {37, 54};
    host.scriptIso("0100", noCode);
    ASSERT_EQ(IsoExchange(t, "0100", {{3, "310000"}, {11, "000127"}}, 5000ms), 0);
    EXPECT_FALSE(t.pos->Reply().GetFieldText(39));
    EXPECT_FALSE(t.pos->Reply().GetFieldText(37));
    EXPECT_TRUE(t.pos->Reply().GetFieldText(12));
}

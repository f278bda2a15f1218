// The link against the simulated front-end host, which has its own cipher and framing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
    HostWait exchange(const char* type, int len = 90, std::chrono::milliseconds period = 5000ms) {
        std::memset(t.RequestBlock, 'r', sizeof t.RequestBlock);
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
        host.script(std::atoi(c.type), {c.code});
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

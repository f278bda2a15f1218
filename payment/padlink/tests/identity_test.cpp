#include <cstring>

#include "link_fixture.h"

using namespace padlink_test;

namespace {
class Identity : public LinkTest {};
}  // namespace

TEST_F(Identity, PlainInitialisationReplies) {
    const struct {
        const char* what;
        bool long1304;
        std::optional<sim::Script> script;
        int result;
    } cases[] = {
        {"1002", false, std::nullopt, 1},         {"1304 with features", true, std::nullopt, 1},
        {"status 01", false, status("01"), -5},   {"wrong reply code", false, wrongCode("1003"), -4},
        {"no reply", false, silent(), -3},        {"short frame", false, truncated(), -3},
        {"garbled length", false, garbled(), -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sims_.clear();
        auto& pad = put(2, sim::Protocol::Plain);
        sim::TestIdentity id;
        id.long1304 = c.long1304;
        pad.setIdentity(id);
        ASSERT_EQ(initcomport(2), 1);  // answered normally
        if (c.script) pad.script("1001", *c.script);
        EXPECT_EQ(sendinitterminal(), c.result);
        EXPECT_EQ(exitcomport(), 1);
    }
    EXPECT_EQ(sendinitterminal(), -1);
}

TEST_F(Identity, IdentityReportsAfterA1304Reply) {
    sim::TestIdentity id;
    id.long1304 = true;
    id.type = "0004";
    id.termNo = "87654321";
    id.biFte = {0x00, 0x02};
    id.apFte = {0x00, 0x81};
    openPad(id);
    TermIdentityEx ex{};
    EXPECT_EQ(GetTerInf_Ex(&ex), 1);
    EXPECT_EQ(ex.status, 1);
    EXPECT_EQ(std::string(ex.terminalNo, 8), "87654321");
    EXPECT_EQ(std::string(ex.terminalType, 4), "0004");
    const auto* block = reinterpret_cast<const unsigned char*>(&ex);
    EXPECT_EQ(block[53], 0x02);  // what the payment core reads
    EXPECT_EQ(block[85], 0x81);
    EXPECT_STREQ(ex.EquName, "SIMPAD");
    EXPECT_EQ(storeValue("TMS_EquName"), "SIMPAD");
    TermIdentity ti{};
    EXPECT_EQ(GetTerInf(&ti), 1);
    EXPECT_EQ(ti.apFte[1], 0x81);
    EXPECT_EQ(ti.offlineCapable, 0);
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(GetTerInf(&ti), -1);
    EXPECT_EQ(ti.status, -1);
    EXPECT_EQ(GetTerInf_Ex(&ex), -1);
}

TEST_F(Identity, A1002ReplyLeavesTheFeaturesEmpty) {
    sim::TestIdentity id;
    id.long1304 = true;
    id.apFte = {0x00, 0x81};
    auto& pad = openPad(id);
    TermIdentity ti{};
    ASSERT_EQ(GetTerInf(&ti), 1);
    ASSERT_EQ(ti.apFte[1], 0x81);
    id.long1304 = false;  // another terminal, answering 1002
    pad.setIdentity(id);
    ASSERT_EQ(sendinitterminal(), 1);
    EXPECT_EQ(GetTerInf(&ti), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ti.apFte), sizeof ti.apFte),
              std::string(sizeof ti.apFte, '\0'));
    TermIdentityEx ex{};
    EXPECT_EQ(GetTerInf_Ex(&ex), 1);
    EXPECT_EQ(ex.ApFte[1], 0);
}

TEST_F(Identity, TellixInitReadsTheOfflineBit) {
    EXPECT_EQ(tellixInit(1, 3), 0);
    EXPECT_EQ(tellixInit(0, 3), 0);  // no device
    auto& pad = put(3, sim::Protocol::Plain);
    sim::TestIdentity id;
    id.long1304 = true;
    id.apFte = {0x00, 0x01};
    pad.setIdentity(id);
    EXPECT_EQ(tellixInit(0, 3), 1);
    TermIdentity ti{};
    EXPECT_EQ(GetTerInf(&ti), 1);
    EXPECT_EQ(ti.offlineCapable, 1);
    pad.script("1001", wrongCode("1005"));
    EXPECT_EQ(tellixInit(0, 3), -4);
    pad.script("1001", silent());
    EXPECT_EQ(tellixInit(0, 3), -3);
    id.long1304 = false;
    pad.setIdentity(id);
    EXPECT_EQ(tellixInit(0, 3), 0);
    EXPECT_EQ(sendbeep(1), 1);  // the port stays open
}

TEST_F(Identity, WelcomeAndBeepFrames) {
    EXPECT_EQ(sendtowellcome(), -1);
    EXPECT_EQ(sendbeep(1), -1);
    auto& pad = openPad();
    EXPECT_EQ(sendtowellcome(), 1);
    EXPECT_EQ(sendbeep(0x101), 1);
    ASSERT_TRUE(pad.waitFrames(2, std::chrono::seconds(2)));
    EXPECT_EQ(str(pad.frames()[0].bytes), std::string("\x04\x00"
                                                      "1018",
                                                      6));
    EXPECT_EQ(str(pad.frames()[1].bytes), std::string("\x05\x00"
                                                      "1017\x01",
                                                      7));
}

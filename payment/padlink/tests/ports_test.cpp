#include <cstring>
#include <thread>

#include "link_fixture.h"
#include "padlink/register_key.h"

using namespace padlink_test;

namespace {
class Ports : public LinkTest {};
}  // namespace

TEST_F(Ports, FindcomportTriesTheStoredPortThenScansAndRemembersTheHit) {
    setReg("ComPort", 3);
    auto& dead = put(3, sim::Protocol::Plain);
    dead.setDeaf(true);
    auto& pad = put(5, sim::Protocol::Plain);
    EXPECT_EQ(findcomport(), 1);
    EXPECT_GE(dead.framesWith("1001").size(), 2u);  // stored try, then again in the scan
    EXPECT_EQ(pad.framesWith("1001").size(), 1u);
    EXPECT_EQ(regValue("ComPort"), 5u);
    EXPECT_EQ(regValue("InstType"), 1u);
    EXPECT_EQ(storeValue("LastActiviteCom"), "5");

    // Next time the stored number finds it first: no other port is tried.
    EXPECT_EQ(exitcomport(), 1);
    dead.clear();
    EXPECT_EQ(findcomport(), 1);
    EXPECT_TRUE(dead.frames().empty());
    EXPECT_EQ(pad.framesWith("1001").size(), 2u);
}

TEST_F(Ports, APortFoundOnCom12IsStoredAsTheText12) {
    put(12, sim::Protocol::Plain);
    EXPECT_EQ(findcomport(), 1);
    EXPECT_EQ(storeValue("LastActiviteCom"), "12");
    EXPECT_EQ(regValue("ComPort"), 12u);
}

TEST_F(Ports, SearchesWithNothingThereGiveZero) {
    put(4, sim::Protocol::Plain).setDeaf(true);
    put(6, sim::Protocol::Landi).setDeaf(true);
    EXPECT_EQ(findcomport(), 0);
    EXPECT_EQ(sendbeep(1), -1);  // no port left open
    EXPECT_EQ(findcomport_posp(1), 0);
    EXPECT_EQ(findcomport_dpos(), 0);
    int found = 5;
    EXPECT_EQ(findport(0, &found), 0);
    EXPECT_EQ(found, 0);
    found = 5;
    EXPECT_EQ(findport(1, &found), 0);
    EXPECT_EQ(found, 0);
    bool present = true;
    (void)regValue("ComPort", &present);
    EXPECT_FALSE(present);
    EXPECT_EQ(regValue("DComPort", &present), 0u);  // written as 0 when it was missing
    EXPECT_TRUE(present);
}

TEST_F(Ports, FindcomportPospKeepsTheLowByteAsKeyIndexAndFindsALandiTerminal) {
    auto& landi = put(7, sim::Protocol::Landi);
    EXPECT_EQ(findcomport_posp(0x1234), 2);
    const auto tags = landi.lastRequestTags();
    ASSERT_TRUE(tags.count("<KeyIndex"));
    EXPECT_EQ(tags.at("<KeyIndex"), sim::Bytes{0x34});
    EXPECT_EQ(regValue("ComPort"), 7u);
    EXPECT_EQ(regValue("InstType"), 0u);
}

TEST_F(Ports, FindportModes) {
    // Mode 0, ComPort stored without InstType: only the Landi exchange on the
    // stored port, then the scan finds the plain pad on it.
    setReg("ComPort", 6);
    auto& plainOn6 = put(6, sim::Protocol::Plain);
    auto& landi = put(8, sim::Protocol::Landi);
    int found = -7;
    EXPECT_EQ(findport(0, &found), 6);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(plainOn6.framesWith("1001").size(), 1u);  // the scan's plain try only
    EXPECT_TRUE(landi.frames().empty());
    EXPECT_EQ(regValue("InstType"), 1u);

    // With InstType stored, the Landi terminal on the stored port is found at once.
    EXPECT_EQ(exitcomport(), 1);
    setReg("ComPort", 8);
    found = 0;
    EXPECT_EQ(findport(0, &found), 8);
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(landi.frames().empty());

    // Mode 2: nothing, the flag untouched.
    found = -7;
    EXPECT_EQ(findport(2, &found), 0);
    EXPECT_EQ(found, -7);
}

TEST_F(Ports, FindportModeOneWritesAMissingDComPortThenScans) {
    auto& dpos = put(4, sim::Protocol::Dpos);
    int found = 0;
    EXPECT_EQ(findport(1, &found), 4);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(regValue("DComPort"), 4u);
    EXPECT_EQ(dpos.framesWith("1201").size(), 1u);
    EXPECT_EQ(exitcomport_dpos(), 1);
    EXPECT_EQ(findcomport_dpos(), 1);  // stored now
    EXPECT_EQ(dpos.framesWith("1201").size(), 2u);
}

TEST_F(Ports, InitcomportResultsAndPortObjectReuse) {
    EXPECT_EQ(initcomport(9), 0);  // no device
    auto& pad = put(9, sim::Protocol::Plain);
    pad.script("1001", status("01"));
    EXPECT_EQ(initcomport(9), 0);  // the exchange failed: port closed again
    EXPECT_EQ(sendbeep(1), -1);
    EXPECT_EQ(initcomport(9), 1);
    EXPECT_EQ(endcomport(), 1);
    EXPECT_EQ(sendbeep(1), 1);  // the object stays, closed: writes go nowhere
    EXPECT_EQ(initcomport(9), 1);
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(exitcomport(), 1);
    EXPECT_EQ(initcomport_Landi(9), 0);  // a plain pad does not speak tags
    EXPECT_EQ(initcomport_dpos(9), 0);
}

TEST_F(Ports, ListenComAliveAnswersOnlyAKeepAliveFrame) {
    EXPECT_EQ(listenComAlive(0), -1);
    auto& pad = openPad();
    EXPECT_EQ(listenComAlive(1), -10);
    EXPECT_EQ(listenComAlive(0), -2);  // nothing waiting
    pad.sendKeepAlive();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(listenComAlive(0), 1);
    ASSERT_TRUE(pad.waitFrames(1, std::chrono::seconds(2)));
    EXPECT_EQ(str(pad.frames().back().bytes), std::string("\x06\x00"
                                                          "129900",
                                                          8));
    // An ordinary frame is filed in the reply slot: the keep-alive slot is empty.
    pad.sendRaw({0x06, 0x00, '1', '0', '1', '4', '0', '0'});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(listenComAlive(0), -2);
}

TEST_F(Ports, CustomerDisplay) {
    EXPECT_EQ(init_CustDisPlay(), -1);  // no CDComPort
    auto& display = put(11, sim::Protocol::Display);
    setReg("CDComPort", 11);
    EXPECT_EQ(init_CustDisPlay(), 0);
    send_CDSetMoney(2, "12.50");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(str(display.rawReceived()), std::string("\x1bs2\x1bQA"
                                                      "12.50\r"));
    EXPECT_EQ(display.displayLamp(), 2);
    EXPECT_EQ(display.displayAmount(), "12.50");
    EXPECT_EQ(exitcomport_CD(), 1);
    send_CDSetMoney(1, "1.00");  // no display: nothing happens
    setReg("CDComPort", 12);
    EXPECT_EQ(init_CustDisPlay(), -1);  // nothing on COM12
}

TEST(RegisterKey, ClosedKeyFailsAndLeavesTheValueAlone) {
    testkit::ProgramDirFixture prog;
    padlink::CRegisterKey key;
    std::uint32_t v = 77;
    EXPECT_NE(key.QueryValue("ComPort", &v), 0);
    EXPECT_NE(key.SetValue("ComPort", 3), 0);
    ASSERT_EQ(key.Open(padlink::RegRoot::LocalMachine, "SOFTWARE\\TELLIX", padlink::kKeyAllAccess), 0);
    EXPECT_NE(key.QueryValue("ComPort", &v), 0);  // missing value
    EXPECT_EQ(v, 77u);
    EXPECT_EQ(key.SetValue("ComPort", 3), 0);
    EXPECT_EQ(key.QueryValue("ComPort", &v), 0);
    EXPECT_EQ(v, 3u);
    key.Close();
    EXPECT_NE(key.QueryValue("ComPort", &v), 0);
}

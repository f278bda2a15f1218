// Finding and initialising the terminals: stored port first, then the scan;
// the init replies; the dial-up terminal over COM and over the USB library.
#include <filesystem>

#include "terminal/usb_link.h"
#include "terminal_fixture.h"

using namespace brisko;
using namespace brisko::test;

namespace {

// Runs the port searches and the initialisation members against simulated terminals. What a search
// stored is read back through param, what it logged through logRows, and what a dial-up terminal
// reported through slot.
struct Discovery : TerminalFixture {
    // Takes the full width of the slot, not the text up to its first NUL, so a comparison also
    // sees the terminator and the fill behind the value.
    std::string slot(int i) { return std::string(link->dial.slot(i), DialTradeRecord::width(i)); }
    // The stand-in USB library of the variant, as CComLib.so in its own folder.
    // Each stand-in gets a folder of its own: writing over a library file that is
    // still mapped changes the code under it, and a library kept loaded (as under
    // AddressSanitizer, which never unmaps) is found again by its path.
    void useUsbLibrary(const char* built) {
        const auto folder = dir.path() / "bin" / std::filesystem::path(built).stem();
        std::filesystem::create_directories(folder);
        // copy_file throws when the target exists, so one test can place a given variant only
        // once.
        std::filesystem::copy_file(built, folder / kUsbLibraryName);
        link->usbLibraryFolder = folder;
    }
};

}  // namespace

TEST_F(Discovery, AStoredPortIsProbedFirstAndKept) {
    sim::TerminalSim pad{sim::Protocol::Plain};
    mapPort(7, pad.devicePath());
    WriteTerParam(&db, "ComPort", "7");
    ASSERT_EQ(link->findcomport(), 1);
    // A single 1001 frame shows that the probe of the stored port was enough and no second attempt
    // followed.
    EXPECT_EQ(pad.framesWith("1001").size(), 1u);
    // The first two bytes are the length, low byte first: 9 for the nine characters of 100100300.
    // The count of 2 is given because the second byte is a NUL, at which a plain literal would
    // end.
    EXPECT_EQ(pad.frames().back().bytes, bytes(std::string("\x09\x00", 2) + "100100300"));
    EXPECT_EQ(param("ComPort"), "7");
    EXPECT_EQ(link->ComPort, 7);
    EXPECT_EQ(logRows(), (Rows{{"机具初始化指令发送", "信息"}, {"机具初始化指令接收完成", "信息"}, {"初始化COM7", "信息"}}));
    EXPECT_TRUE(link->sport);
    EXPECT_STREQ(link->TerminalNoText, "12345678");
    // DialLink tells how the terminal is reached: 0 after a search that ended on a COM port, 1
    // after one that ended on USB, -1 after a failed USB attempt.
    EXPECT_EQ(link->DialLink, 0);
}

TEST_F(Discovery, NothingStoredWritesZeroThenTheScannedPort) {
    // The fixture maps COM1 to COM99 to an empty device, so the scan runs through without an
    // answer and the search returns 0.
    EXPECT_EQ(link->findcomport(), 0);
    EXPECT_EQ(param("ComPort"), "0");
    EXPECT_EQ(logRows(), (Rows{{"没有找到COM口", "错误"}}));
    EXPECT_FALSE(link->sport);

    clearLog();
    // The failed search has just stored 0. Emptying the parameter lets the second search start
    // from nothing stored again.
    WriteTerParam(&db, "ComPort", "");
    sim::TerminalSim pad{sim::Protocol::Plain};
    sim::TerminalSim deaf{sim::Protocol::Plain};
    // The deaf terminal sits on the lower port and opens normally but does not answer, so the scan
    // has to give up on COM2 and go on to COM3.
    deaf.setDeaf(true);
    mapPort(2, deaf.devicePath());
    mapPort(3, pad.devicePath());
    ASSERT_EQ(link->findcomport(), 1);
    EXPECT_EQ(param("ComPort"), "3");
    EXPECT_EQ(link->ComPort, 3);
    // One frame on the deaf port: the scan does not repeat the init command there before moving
    // on.
    EXPECT_EQ(deaf.framesWith("1001").size(), 1u);
    EXPECT_EQ(logRows().back(), Row("寻找并使用COM3", "信息"));
}

TEST_F(Discovery, InitRepliesGiveTheIdentityAndFeatureFlags) {
    sim::TerminalSim pad{sim::Protocol::Plain};
    openOn(pad);
    const struct { bool long1304; std::string type; sim::Bytes bi, ap; int postype; const char* biFlag; const char* apFlag; } cases[] = {
        {true, "0005", {0x00, 0x02}, {0x00, 0x80}, 5, "Z1", "Z1"},
        {true, "0003", {0x00, 0xFD}, {0x01, 0x7F}, 3, "Z0", "Z0"},
        {true, "0002", {0x07}, {}, 2, "Z0", "Z0"},  // the second byte missing counts as zero
        {false, "0004", {}, {}, 5, "", ""},
    };
    // The flags come from one bit of the second byte: 0x02 for BiFte and 0x80 for ApFte. The
    // second case has every other bit of that byte set (0xFD and 0x7F) and still gives Z0, and in
    // the third the first byte 0x07 has bit 0x02 set without effect.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Emptied before each reply, so that in the last case the empty values prove that a short
        // reply writes no flags.
        WriteTerParam(&db, "BiFte_2_2", "");
        WriteTerParam(&db, "ApFte_2_8", "");
        sim::TestIdentity id;
        id.long1304 = c.long1304;
        id.type = c.type;
        id.termNo = "87654321";
        id.biFte = c.bi;
        id.apFte = c.ap;
        pad.setIdentity(id);
        ASSERT_EQ(link->sendinitterminal(), 1);
        // The case before the short reply leaves postype at 2, so the 5 expected there is set by
        // the short reply itself, although its type text is 0004.
        EXPECT_EQ(link->postype, c.postype);
        EXPECT_STREQ(link->TerminalNoText, "87654321");
        EXPECT_EQ(link->TerminalHardwareVersion, codec::WideString(c.type.begin(), c.type.end()));
        EXPECT_EQ(param("BiFte_2_2"), c.biFlag);
        EXPECT_EQ(param("ApFte_2_8"), c.apFlag);
        if (c.long1304) {
            EXPECT_EQ(link->TerminalFeatureBlockLen, static_cast<int>(c.bi.size()));
        }
    }
    // A refused or wrong reply leaves the identity as it was.
    const struct { const char* status; const char* code; } bad[] = {{"01", ""}, {"", "1006"}};
    for (const auto& b : bad) {
        sim::Script s;
        s.status = b.status;
        s.replyCode = b.code;
        pad.script("1001", s);
        sim::TestIdentity other;
        // The rejected reply carries another terminal number, so storing any of it too early would
        // show in TerminalNoText.
        other.termNo = "00000000";
        pad.setIdentity(other);
        EXPECT_EQ(link->sendinitterminal(), 0);
        EXPECT_STREQ(link->TerminalNoText, "87654321");
    }
}

TEST_F(Discovery, ADialUpTerminalOnItsStoredPortLeavesComPortAlone) {
    sim::TerminalSim dpos{sim::Protocol::Dpos};
    sim::TestDpos d;
    // The device type becomes postype as a number, 1001, and is also kept as text in slot 6.
    d.deviceType = "1001";
    dpos.setDpos(d);
    mapPort(6, dpos.devicePath());
    WriteTerParam(&db, "DComPort", "6");
    ASSERT_EQ(link->findcomport_dpos(), 1);
    EXPECT_EQ(param("DComPort"), "6");
    // The dial-up search keeps its port under DComPort. Writing ComPort as well would send the
    // next findcomport to the wrong terminal.
    EXPECT_EQ(param("ComPort"), "");
    EXPECT_EQ(link->DialLink, 0);
    EXPECT_EQ(link->postype, 1001);
    EXPECT_EQ(slot(0).substr(0, 16), std::string("123456789012345") + '\0');
    // Slot 3 is 30 characters wide: six reported ones and 24 character zeros, not NUL bytes.
    EXPECT_EQ(slot(3), "ABCDEF" + std::string(24, '0'));
    EXPECT_EQ(slot(6).substr(0, 5), std::string("1001") + '\0');
    const sim::Bytes sent = dpos.frames().front().bytes;
    // 27 bytes are two for the length, 24 characters of command text and the check byte at the
    // end.
    ASSERT_EQ(sent.size(), 27u);
    EXPECT_EQ(std::string(sent.begin() + 2, sent.end() - 1), "120100301111100000000000");
    EXPECT_TRUE(dpos.frames().front().valid);  // its check byte
}

TEST_F(Discovery, DialUpInitStatusesOverCom) {
    sim::TerminalSim dpos{sim::Protocol::Dpos};
    openOn(dpos);
    const struct { sim::TestDpos d; int result; Row last; } cases[] = {
        {[] { sim::TestDpos d; d.status = "98"; return d; }(), -1, {"拨号机具初始化（com）指令数据被篡改", "错误"}},
        {[] { sim::TestDpos d; d.status = "01"; return d; }(), -1, {"拨号机具初始化（com）指令接收完成", "信息"}},
        {[] { sim::TestDpos d; d.zeros = "0001"; return d; }(), -1, {"拨号机具初始化（com）指令接收完成", "信息"}},
        {[] { sim::TestDpos d; d.reply1302 = true; d.status = "01"; return d; }(), -1,
         {"拨号机具初始化（com）指令接收完成", "信息"}},
        {[] { sim::TestDpos d; d.reply1302 = true; d.deviceType = "1002"; return d; }(), 1,
         {"拨号机具初始化（com）指令接收完成", "信息"}},
    };
    // A reply counts as good only with both its status and its zeros field in order. Apart from
    // status 98, which has a row of its own, a refused reply logs the same last row as a good one,
    // so callers must go by the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d.status + c.d.zeros);
        // Read before the call, because the record has to survive a refusal unchanged. Slot 6
        // holds the device type, which the accepted last case then replaces.
        const std::string before = slot(6);
        dpos.setDpos(c.d);
        EXPECT_EQ(link->sendinitterminal_com_dpos(), c.result);
        EXPECT_EQ(logRows().back(), c.last);
        if (c.result != 1) {
            EXPECT_EQ(slot(6), before);  // nothing stored
        }
    }
    // The last case is the one that succeeds, and its device type 1002 replaces the 5 that openOn
    // had set.
    EXPECT_EQ(link->postype, 1002);
}

TEST_F(Discovery, NoDialUpTerminalOnComButOneOnUsb) {
    sim::TerminalSim dpos{sim::Protocol::Dpos};
    dpos.setUsbFrames(true);
    testkit::ScopedEnv device("SIM_CCOMLIB_DEVICE", dpos.devicePath());
    useUsbLibrary(FAKE_CCOMLIB);
    ASSERT_EQ(link->findcomport_dpos(), 1);
    EXPECT_EQ(link->DialLink, 1);
    EXPECT_EQ(link->postype, 7);
    // The serial search stores 0 when it finds nothing, and success over USB afterwards does not
    // change that.
    EXPECT_EQ(param("DComPort"), "0");
    EXPECT_EQ(logRows(), (Rows{{"拨号机具没有找到COM口", "错误"},
                               {"拨号机具打开USB口", "信息"},
                               {"拨号机具初始化指令发送", "信息"},
                               {"查找USB机具", "信息"}}));
    // Over USB the init text is the eight characters 12010030 alone, without the longer tail and
    // the check byte that the COM frame carries.
    EXPECT_EQ(dpos.frames().back().bytes, bytes(std::string("\x08\x00", 2) + "12010030"));

    // A refused init over USB leaves the record as it was.
    sim::TestDpos refused;
    refused.status = "98";
    dpos.setDpos(refused);
    const std::string before = slot(0);
    EXPECT_EQ(link->InitDialTerminalUsb(), -1);
    EXPECT_EQ(slot(0), before);
}

TEST_F(Discovery, TheUsbLibraryMissingIncompleteOrWithoutDevice) {
    const struct { const char* library; const char* folder; Rows rows; } cases[] = {
        {nullptr, nullptr, {{"拨号机具打开USB口", "警告"}}},
        {FAKE_CCOMLIB_NOENTRY, nullptr, {{"拨号机具打开USB口", "警告"}}},
        {FAKE_CCOMLIB, "relative/bin", {{"拨号机具打开USB口", "警告"}}},
        {FAKE_CCOMLIB_NOOPEN, nullptr, {{"拨号机具打开USB口", "信息"}, {"拨号机具打开USB口失败", "错误"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library ? c.library : "none");
        clearLog();
        // Set back on each pass, since useUsbLibrary leaves the folder of the case before. Nothing
        // creates this folder, so the first case finds no library.
        link->usbLibraryFolder = dir.path() / "empty";
        if (c.library) useUsbLibrary(c.library);
        // Must follow useUsbLibrary, which sets the folder itself. The relative path then replaces
        // the folder that holds a complete library, and the load fails with the same warning.
        if (c.folder) link->usbLibraryFolder = c.folder;
        EXPECT_EQ(link->InitDialTerminalUsb(), -1);
        EXPECT_EQ(logRows(), c.rows);
        // A library that loads but cannot open a device ends like one that does not load: DialLink
        // is -1, and only the log rows tell the two apart.
        EXPECT_EQ(link->DialLink, -1);
    }
    // With an empty folder the constructor itself reports the failure through loadState.
    CUsbLink bare(std::filesystem::path{});
    EXPECT_EQ(bare.loadState, -1);
}

TEST_F(Discovery, TheQsyTerminalIsFoundByTheScan) {
    sim::TerminalSim qsy{sim::Protocol::Dpos};
    mapPort(4, qsy.devicePath());
    ASSERT_EQ(link->FindQsyTerminalPort(), 1);
    EXPECT_EQ(param("DLComPort"), "4");
    EXPECT_EQ(logRows().back(), Row("使用注册表晴收银机具的COM4", "信息"));
    const sim::Bytes sent = qsy.frames().back().bytes;
    // Seven bytes: two for the length, the four digits of the command and the check byte.
    EXPECT_EQ(sent.size(), 7u);
    EXPECT_TRUE(qsy.frames().back().valid);

    sim::Script wrong;
    // A reply under code 1302 is a command error for this member, logged with the information kind
    // although the result is -1.
    wrong.replyCode = "1302";
    qsy.script("1201", wrong);
    EXPECT_EQ(link->InitQsyTerminal(), -1);
    EXPECT_EQ(logRows().back(), Row("拨号机具初始化（晴收银）指令命令错误", "信息"));
}

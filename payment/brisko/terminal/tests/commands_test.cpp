// The exchange and the key, PIN, MAC, pack and authorisation-number commands
// against the simulated PIN pad.
#include <array>
#include <thread>

#include "sim/bankhost_sim.h"
#include "terminal_fixture.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

struct Commands : TerminalFixture {
    sim::TerminalSim pad{sim::Protocol::Plain};
    void SetUp() override {
        TerminalFixture::SetUp();
        openOn(pad);
    }
};

const std::uint8_t kKeys24[24] = {0x11, 0x00, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
                                  0x01, 0x02, 0x00, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C};

}  // namespace

TEST_F(TerminalFixture, WithoutAPortEveryCommandGivesItsNoPortResultAndNoRow) {
    std::uint8_t buf[64] = {1};
    int a = 0, b = 0;
    const struct { const char* name; int result; } cases[] = {
        {"1003", link->sendsavetpktak(kKeys24)},
        {"1103", link->sendsavetpktak_Enc(buf)},
        {"1005", link->TerminalCardSwipe(1, 100, kTrackTagDefault)},
        {"1105", link->TerminalCardSwipeEnc(1, 100)},
        {"1405", link->TerminalReadIcTrack(1, 100, kTrackTagDefault)},
        {"1007", link->TerminalGetPin()},
        {"1107", link->TerminalGetPinEnc()},
        {"1117", link->sendgetpin_Enc_new()},
        {"1009", link->TerminalGetMac(buf, 8)},
        {"1119", link->sendgetmac_Enc(buf, 8)},
        {"1011", link->TerminalGetAuthNo()},
        {"1109", link->TerminalCreatePackEnc(buf, 8, &a, buf, sizeof buf, &b)},
        {"1001", link->sendinitterminal()},
        {"1201", link->sendinitterminal_com_dpos()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, std::string(c.name) == "1109" ? -1 : 0) << c.name;
    EXPECT_TRUE(logRows().empty());
}

TEST_F(Commands, KeyLoadsFollowTheResultTable) {
    const struct {
        bool full;
        sim::Script script;
        int result;
        Rows rows;
    } cases[] = {
        {false, {}, 1, {{"机具存储tpktak指令发送", "信息"}, {"机具存储tpktak指令接收完成", "信息"}}},
        {false, [] { sim::Script s; s.status = "01"; return s; }(), 0,
         {{"机具存储tpktak指令发送", "信息"}, {"机具存储tpktak指令接收完成", "信息"},
          {"机具存储tpktak指令设置TPK TAK失败", "错误"}}},
        {false, [] { sim::Script s; s.silent = true; return s; }(), 0,
         {{"机具存储tpktak指令发送", "信息"}, {"机具存储tpktak指令接收完成", "信息"}}},
        {true, [] { sim::Script s; s.replyCode = "1004"; return s; }(), 0,
         {{"机具全加密存储tpktak指令发送", "信息"}, {"机具全加密存储tpktak指令接收完成", "信息"},
          {"机具全加密存储tpktak指令命令错误", "错误"}}},
        {true, {}, 1, {{"机具全加密存储tpktak指令发送", "信息"}, {"机具全加密存储tpktak指令接收完成", "信息"}}},
    };
    trade.WaitTimeout = 400;
    std::uint8_t keys48[48];
    for (int i = 0; i < 48; ++i) keys48[i] = static_cast<std::uint8_t>(i * 7);
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        clearLog();
        pad.script(c.full ? "1103" : "1003", c.script);
        EXPECT_EQ(c.full ? link->sendsavetpktak_Enc(keys48) : link->sendsavetpktak(kKeys24), c.result);
        EXPECT_EQ(logRows(), c.rows);
        const sim::Bytes sent = pad.frames().back().bytes;
        ASSERT_EQ(sent.size(), c.full ? 54u : 30u);
        EXPECT_EQ(sent[0], c.full ? 52 : 28);
        EXPECT_EQ(sim::Bytes(sent.begin() + 6, sent.end()),
                  c.full ? sim::Bytes(keys48, keys48 + 48) : sim::Bytes(kKeys24, kKeys24 + 24));
    }
}

TEST_F(Commands, ALateReplyIsNotTakenByTheNextCommand) {
    trade.WaitTimeout = 200;
    sim::Script late;
    late.delayMs = 600;
    pad.script("1009", late);
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(link->TerminalGetMac(data, 8), 0);
    std::this_thread::sleep_for(700ms);  // the 1010 is in the receive buffer now
    trade.WaitTimeout = 3000;
    EXPECT_EQ(link->TerminalGetAuthNo(), 1);
    EXPECT_EQ(link->TerminalGetMac(data, 8), 1);
    EXPECT_EQ(sim::Bytes(link->MacValue, link->MacValue + 8), pad.expectedMac(sim::Bytes(data, data + 8)));
}

TEST_F(Commands, TheTradesStopEndsAWaitAtOnce) {
    pad.setDeaf(true);
    trade.WaitTimeout = 100000;
    std::thread stopper([this] {
        std::this_thread::sleep_for(100ms);
        trade.Stop();
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(link->TerminalGetPin(), 0);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_EQ(logRows().back(), Row("非全加密输密指令接收完成", "信息"));
}

TEST_F(Commands, PinEntryKeepsOnlyAWholeBlock) {
    trade.Amount = 12345;
    const sim::Bytes old(8, 0xEE);
    std::memcpy(link->PinBlock, old.data(), 8);

    sim::Script shortReply;
    shortReply.data = sim::Bytes{};
    pad.script("1007", shortReply);
    EXPECT_EQ(link->TerminalGetPin(), 0);
    EXPECT_EQ(sim::Bytes(link->PinBlock, link->PinBlock + 8), old);
    const sim::Bytes sent = pad.frames().back().bytes;
    EXPECT_EQ(sent.size(), 18u);
    EXPECT_EQ(std::string(sent.begin() + 6, sent.end()), "000000012345");
    EXPECT_EQ(logRows().back(), Row("非全加密输密指令输入密码失败", "警告"));

    EXPECT_EQ(link->TerminalGetPin(), 1);
    EXPECT_EQ(sim::Bytes(link->PinBlock, link->PinBlock + 8), pad.lastPinBlock());

    const struct { const char* status; int result; Row row; } statuses[] = {
        {"01", -1, {"非全加密输密指令取消输入密码", "信息"}},
        {"02", 0, {"非全加密输密指令输入密码失败", "警告"}},
    };
    for (const auto& s : statuses) {
        sim::Script sc;
        sc.status = s.status;
        pad.script("1007", sc);
        EXPECT_EQ(link->TerminalGetPinUnionPay(), s.result) << s.status;
        EXPECT_EQ(logRows().back(), s.row);
    }
    sim::Script wrong;
    wrong.replyCode = "1006";
    pad.script("1007", wrong);
    EXPECT_EQ(link->TerminalGetPin(), 0);
    EXPECT_EQ(logRows().back(), Row("机具非全加密刷卡指令命令错", "错误"));
}

TEST_F(Commands, FullEncryptionPinFormsLeaveOrFillTheirMembers) {
    trade.Amount = 500;
    std::memset(link->PinBlock, 0xEE, 8);
    EXPECT_EQ(link->TerminalGetPinEnc(), 1);
    EXPECT_EQ(link->PinBlock[0], 0xEE);

    clearLog();
    sim::Script shortReply;
    shortReply.data = sim::Bytes{1, 2, 3};
    pad.script("1117", shortReply);
    EXPECT_EQ(link->sendgetpin_Enc_new(), 0);
    EXPECT_EQ(link->PinBlock[0], 0xEE);
    const sim::Bytes sent = pad.frames().back().bytes;
    ASSERT_EQ(sent.size(), 30u);
    EXPECT_EQ(sent[0], 28);
    EXPECT_EQ(sim::Bytes(sent.begin() + 18, sent.end()), sim::Bytes(12, 0));

    link->PinBlock[100] = 0x55;
    EXPECT_EQ(link->TerminalGetPinEncNewUnionPay(), 1);
    EXPECT_EQ(link->sendgetpin_Enc_new(), 1);
    EXPECT_EQ(sim::Bytes(link->PinBlock, link->PinBlock + 8), pad.lastPinBlock());
    EXPECT_EQ(link->PinBlock[100], 0);  // the whole member cleared first
    EXPECT_TRUE(logRows().empty());     // the 1117 form writes no rows
}

TEST_F(Commands, MacCommandsFillMacValueAndTextOrLeaveThem) {
    const std::uint8_t data[] = {'0', '2', '0', '0', 0x00, 0x31, 0x32, 0x33, 0x34};
    ASSERT_EQ(link->TerminalGetMac(data, sizeof data), 1);
    const sim::Bytes mac = pad.expectedMac(sim::Bytes(data, data + sizeof data));
    EXPECT_EQ(sim::Bytes(link->MacValue, link->MacValue + 8), mac);
    char hex[17];
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02x", mac[static_cast<std::size_t>(i)]);
    EXPECT_STREQ(trade.MacText, hex);

    // A reply without its 8 bytes leaves the last MAC in place.
    for (const char* code : {"1009", "1119"}) {
        sim::Script shortReply;
        shortReply.data = sim::Bytes{1, 2, 3, 4};
        pad.script(code, shortReply);
    }
    EXPECT_EQ(link->TerminalGetMac(data, sizeof data), 0);
    EXPECT_EQ(link->sendgetmac_Enc(data, sizeof data), 0);
    EXPECT_STREQ(trade.MacText, hex);
    EXPECT_EQ(logRows().back(), Row("机具获得MAC指令计算MAC失败", "错误"));

    // The host link's MAC forms reach the terminal through the seam.
    trade.MacText[0] = '\0';
    EXPECT_EQ(trade.macCommand(1, data, sizeof data), 1);
    EXPECT_STREQ(trade.MacText, hex);
    EXPECT_EQ(link->sendgetmac_Enc(nullptr, 4), 0);
    EXPECT_EQ(link->TerminalGetMac(data, 1019), 0);  // past 1024 bytes in all: nothing sent
    EXPECT_EQ(pad.framesWith("1009").size(), 2u);
}

TEST_F(Commands, TheFullEncryptionMacFrameEndsInItsCheckByte) {
    const std::uint8_t data[] = {0x31, 0x32};
    ASSERT_EQ(link->sendgetmac_Enc(data, 2), 1);
    sim::Bytes expect = {0x07, 0x00, '1', '1', '1', '9', 0x31, 0x32};
    std::uint8_t x = 0;
    for (auto b : expect) x ^= b;
    expect.push_back(x);
    EXPECT_EQ(pad.frames().back().bytes, expect);
    EXPECT_EQ(logRows(), (Rows{{"机具全加密获得MAC指令发送", "信息"}, {"机具全加密获得MAC指令接收完成", "信息"}}));
}

TEST_F(Commands, ThePrintStatusMacGivesUpAfterTwoSeconds) {
    trade.WaitTimeout = 60000;
    pad.setDeaf(true);
    const std::uint8_t data[8] = {};
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(link->TerminalGetMacForPrint(data, 8), 0);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, 2000ms);
    EXPECT_LT(took, 20s);
    EXPECT_EQ(logRows(), (Rows{{"机具获得MAC指令（打印）发送", "信息"}, {"机具获得MAC指令（打印）接收完成", "信息"}}));
}

TEST_F(Commands, PackRepliesFollowTheStatusOrder) {
    const std::string packet = "0200|pb008|tail";
    std::uint8_t out[512] = {};
    int declared = -5, outLen = -5;
    const auto pack = [&] {
        return link->TerminalCreatePackEnc(reinterpret_cast<const std::uint8_t*>(packet.data()),
                                           static_cast<int>(packet.size()), &declared, out, sizeof out, &outLen);
    };
    EXPECT_EQ(link->TerminalCreatePackEnc(nullptr, 4, &declared, out, sizeof out, &outLen), -1);
    EXPECT_EQ(pack.operator()(), 0);  // no PIN entered yet: no marker the pad can fill
    EXPECT_EQ(logRows().back(), Row("机具全加密组包指令机具没有找到替换码", "错误"));
    EXPECT_EQ(outLen, -5);
    const sim::Bytes sent = pad.frames().back().bytes;
    EXPECT_EQ(sent[8 - 2], packet.size() & 0xFF);
    EXPECT_EQ(std::string(sent.begin() + 8, sent.end()), packet);

    sim::Script empty;
    empty.data = bytes("0042");
    empty.status = "00";
    pad.script("1109", empty);
    EXPECT_EQ(pack.operator()(), 1);
    EXPECT_EQ(declared, 42);
    EXPECT_EQ(outLen, 0);

    const struct { const char* status; const char* row; } statuses[] = {
        {"02", "机具全加密组包指令机具其他错误"}, {"07", "机具全加密组包指令计算MAC失败"}};
    for (const auto& s : statuses) {
        sim::Script sc;
        sc.status = s.status;
        pad.script("1109", sc);
        EXPECT_EQ(pack.operator()(), 0);
        EXPECT_EQ(logRows().back(), Row(s.row, "错误"));
    }
    sim::Script wrong;
    wrong.replyCode = "1010";
    pad.script("1109", wrong);
    EXPECT_EQ(pack.operator()(), 0);
    EXPECT_EQ(logRows().back(), Row("计算MAC，返回命令号错误", "错误"));
}

TEST_F(Commands, TheAuthorisationNumberNeedsCode1012AndStatus00) {
    EXPECT_EQ(link->TerminalGetAuthNo(), 1);
    EXPECT_EQ(pad.frames().back().bytes, (sim::Bytes{0x04, 0x00, '1', '0', '1', '1'}));
    sim::Script refused;
    refused.status = "01";
    pad.script("1011", refused);
    EXPECT_EQ(link->TerminalGetAuthNo(), 0);
    EXPECT_EQ(logRows(), (Rows{{"1011指令发送", "信息"}, {"1011指令接收完成", "信息"},
                               {"1011指令发送", "信息"}, {"1011指令接收完成", "信息"}}));
}

TEST(TerminalHelpers, HexLengthKindDigitsAndTagKey) {
    const std::uint8_t b[] = {0x00, 0x1F, 0xAB, 0xFF};
    char hex[9];
    BytesToHexString(b, 4, hex);
    EXPECT_STREQ(hex, "001FABFF");
    const std::uint8_t le[4] = {0xFE, 0xFF, 0xFF, 0xFF}, one[4] = {0x02, 0x01, 0, 0};
    EXPECT_EQ(Int32FromLeBytes(le), -2);
    EXPECT_EQ(Int32FromLeBytes(one), 258);

    TradeState t;
    TerminalLink link(t);
    const struct { int postype, kind; const char* digits; } kinds[] = {
        {2, 5, "01"}, {2, 15, "01"}, {1, 0, "01"}, {3, 5, "06"}, {5, 15, "16"}, {5, 0, "01"}};
    for (const auto& k : kinds) {
        link.postype = k.postype;
        char d[3] = {};
        link.KindDigits(k.kind, d);
        EXPECT_STREQ(d, k.digits) << k.postype << " " << k.kind;
    }
    std::memcpy(link.TerminalNoText, "12345678", 9);
    std::uint8_t key[8];
    link.TagKey("TK20150601", key);
    const std::uint8_t expect[8] = {'1' ^ '2', '2' ^ '0', '3' ^ '1', '4' ^ '5', '5' ^ '0', '6' ^ '6', '7' ^ '0', '8' ^ '1'};
    EXPECT_EQ(std::memcmp(key, expect, 8), 0);
    EXPECT_EQ(sim::TerminalSim::callKey(sim::Bytes(link.TerminalNoText, link.TerminalNoText + 8), "TK20150601"),
              sim::Bytes(expect, expect + 8));
}

TEST_F(Commands, TheFullEncryptionPackIsReadByTheFrontEndsOwnCipher) {
    const std::array<std::uint8_t, 16> key{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                           0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    pad.setFullEncryptionKey(sim::Bytes(key.begin(), key.end()));
    sim::TestCard card;
    card.track3 = "996222021234567890123=15615605000500010160100";
    pad.setCard(card);
    trade.Amount = 12345;
    ASSERT_EQ(link->TerminalCardSwipeEnc(0, trade.Amount), 1);
    ASSERT_EQ(link->TerminalGetPinEnc(), 1);

    const std::string templ = "123456789012345|tr008" "12345678" "1227101010" "000042" "00000000000000000001"
                              "|mn012|t1xxx|t2xxx|t3xxx" "000" "00000000" "|pb008";
    std::uint8_t out[1024] = {};
    int declared = 0, outLen = 0;
    ASSERT_EQ(link->TerminalCreatePackEnc(reinterpret_cast<const std::uint8_t*>(templ.data()),
                                          static_cast<int>(templ.size()), &declared, out, sizeof out, &outLen),
              1);
    ASSERT_EQ(outLen % 8, 0);
    const std::string plain =
        sim::BankHostSim::Crypt3Des(key, std::string(reinterpret_cast<char*>(out), std::size_t(outLen)), false);
    ASSERT_GE(plain.size(), std::size_t(declared));
    const std::string packet = plain.substr(0, std::size_t(declared) - 8);
    const sim::Bytes pin = pad.lastPinBlock();
    const std::string filled = "123456789012345" "00000001" "12345678" "1227101010" "000042" "00000000000000000001"
                               "000000012345" "00" "37" + card.track2 + "045" + card.track3 + "000" "00000000" +
                               std::string(pin.begin(), pin.end());
    EXPECT_EQ(packet, filled);
    EXPECT_EQ(bytes(plain.substr(packet.size(), 8)), pad.expectedMac(bytes(packet)));
}

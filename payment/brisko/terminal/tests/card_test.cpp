// Card reading against the simulated PIN pad: tracks under the tag key, the
// card number and its masking, the statuses.
#include "terminal_fixture.h"

using namespace brisko;
using namespace brisko::test;

namespace {

struct Cards : TerminalFixture {
    sim::TerminalSim pad{sim::Protocol::Plain};
    sim::TestCard card;
    void SetUp() override {
        TerminalFixture::SetUp();
        openOn(pad);
    }
    void use(const std::string& t2, const std::string& t3 = "", const std::string& t1 = "") {
        card.track2 = t2;
        card.track3 = t3;
        card.track1 = t1;
        pad.setCard(card);
    }
    std::string narrow(const codec::WideString& w) { return std::string(w.begin(), w.end()); }
};

const std::string k37 = "6222021234567890123=25121010000012300";  // 37 characters
const std::string k39 = "6222021234567890123=2512101000001230099";

}  // namespace

TEST_F(Cards, TrackTwoLengthsAcceptedByEachCommand) {
    const struct { std::string t2; bool ic; int result; } cases[] = {
        {k37, false, 1}, {k39, false, 0}, {k39, true, 1}, {k37, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t2.size());
        SCOPED_TRACE(c.ic);
        std::memset(trade.Track2Data, 'x', 4);
        use(c.t2);
        const int r = c.ic ? link->TerminalReadIcTrack(0, 100, kTrackTagDefault)
                           : link->TerminalCardSwipe(0, 100, kTrackTagDefault);
        EXPECT_EQ(r, c.result);
        if (c.result == 1) {
            EXPECT_EQ(std::string(trade.Track2Data, 2 + c.t2.size()), std::to_string(c.t2.size()) + c.t2);
            EXPECT_EQ(narrow(trade.ManualCardNo), "6222021234567890123");
        } else {
            EXPECT_EQ(std::string(trade.Track2Data, 4), "xxxx");  // kept
        }
    }
    const sim::Bytes sent = pad.frames().back().bytes;
    EXPECT_EQ(std::string(sent.begin() + 2, sent.end()), "140501100" + std::string(kTrackTagDefault));
}

TEST_F(Cards, AbsentTrackThreeThenTrackOne) {
    const std::string t1 = "B6222021234567890123^ZHANG/SAN^2512101";
    use(k37, "", t1);
    link->NoTrack3 = 0;
    ASSERT_EQ(link->TerminalCardSwipe(5, 250, kTrackTagDefault), 1);
    EXPECT_EQ(link->NoTrack3, 1);
    EXPECT_EQ(std::string(link->Track1Data), std::to_string(t1.size()) + t1);
    EXPECT_EQ(trade.Track3Data[0], 0);
    EXPECT_EQ(narrow(link->CardNo), "622202*********0123");
    const sim::Bytes sent = pad.frames().back().bytes;
    EXPECT_EQ(std::string(sent.begin() + 2, sent.end()), "100506250" + std::string(kTrackTagDefault));

    // Track 3 present, track 1 absent; then a payload of track 2 alone.
    const std::string t3 = "996222021234567890123=1561560500050001016010000000000000000000000";
    use(k37, t3);
    ASSERT_EQ(link->TerminalCardSwipe(0, 1, kTrackTagDefault), 1);
    EXPECT_EQ(link->NoTrack3, 0);
    EXPECT_EQ(std::string(trade.Track3Data), "0" + std::to_string(t3.size()) + t3);
    EXPECT_EQ(link->Track1Data[0], 0);

    sim::Script only2;
    only2.status = "00";
    const sim::Bytes key = sim::TerminalSim::callKey(bytes("12345678"), kTrackTagDefault);
    sim::Bytes block = bytes("37" + k37);
    block.resize(40, 0);
    only2.data = sim::TerminalSim::desEcb(key, block, true);
    pad.script("1005", only2);
    ASSERT_EQ(link->TerminalCardSwipe(0, 1, kTrackTagDefault), 1);
    EXPECT_EQ(link->NoTrack3, 0);  // not reached: unchanged
    EXPECT_EQ(trade.Track3Data[0], 0);
}

TEST_F(Cards, MalformedPayloadsKeepTheLastCard) {
    use(k37, "", "");
    ASSERT_EQ(link->TerminalCardSwipe(0, 1, kTrackTagDefault), 1);
    const std::string before(trade.Track2Data, 40);
    const sim::Bytes key = sim::TerminalSim::callKey(bytes("12345678"), kTrackTagDefault);
    sim::Bytes badDigits = bytes("x7" + k37);
    badDigits.resize(40, 0);
    sim::Bytes cutFrame = bytes("37" + k37);
    cutFrame.resize(40, 0);
    sim::Bytes cut = sim::TerminalSim::desEcb(key, cutFrame, true);
    cut.resize(24);
    const struct { const char* what; sim::Bytes data; } cases[] = {
        {"length digits", sim::TerminalSim::desEcb(key, badDigits, true)},
        {"block past the frame", cut},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Script s;
        s.data = c.data;
        pad.script("1005", s);
        EXPECT_EQ(link->TerminalCardSwipe(0, 1, kTrackTagDefault), 0);
        EXPECT_EQ(std::string(trade.Track2Data, 40), before);
    }
    // A track 3 longer than its member can hold is refused whole.
    use(k37, std::string(126, '9'));
    EXPECT_EQ(link->TerminalCardSwipe(0, 1, kTrackTagDefault), 0);
    EXPECT_EQ(std::string(trade.Track2Data, 40), before);
}

TEST_F(Cards, TheLogisticsFormKeepsItsOwnTracksAndNoCardNumber) {
    use(k37, "", "");
    trade.ManualCardNo = u"unchanged";
    ASSERT_EQ(link->TerminalCardSwipeDes(0, 1, kTrackTagDefault), 1);
    EXPECT_EQ(std::string(link->UnionPayTrack2, 39), "37" + k37);
    EXPECT_EQ(trade.Track2Data[0], 0);
    EXPECT_EQ(narrow(trade.ManualCardNo), "unchanged");
}

TEST_F(Cards, StatusesInTheirOrder) {
    const struct { const char* status; int plain; Row plainRow; Row icRow; Row encRow; } cases[] = {
        {"02", 0, {"机具非全加密刷卡指令刷卡请求失败", "警告"}, {"机具获取IC磁道刷卡指令刷卡请求失败", "警告"},
         {"机具全加密刷卡指令刷卡请求失败，返回命令", "警告"}},
        {"01", -1, {"机具非全加密刷卡指令用户取消刷卡", "信息"}, {"机具获取IC磁道刷卡指令用户取消刷卡", "信息"},
         {"机具全加密刷卡指令_用户取消刷卡", "信息"}},
        {"03", -2, {"机具非全加密刷卡指令刷卡超时", "警告"}, {"机具获取IC磁道刷卡指令刷卡超时", "警告"},
         {"机具全加密刷卡指令刷卡超时", "警告"}},
        {"99", -1, {"机具非全加密刷卡指令用户取消刷卡", "信息"}, {"机具获取IC磁道刷卡指令用户取消刷卡", "信息"},
         {"机具全加密刷卡指令用户取消刷卡", "信息"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        for (const char* code : {"1005", "1405", "1105"}) {
            sim::Script s;
            s.status = c.status;
            pad.script(code, s);
        }
        EXPECT_EQ(link->TerminalCardSwipe(0, 1, kTrackTagDefault), c.plain);
        EXPECT_EQ(logRows().back(), c.plainRow);
        EXPECT_EQ(link->TerminalReadIcTrack(0, 1, kTrackTagDefault), c.plain);
        EXPECT_EQ(logRows().back(), c.icRow);
        EXPECT_EQ(link->TerminalCardSwipeEnc(0, 1), c.plain);
        EXPECT_EQ(logRows().back(), c.encRow);
    }
    clearLog();
    for (const char* code : {"1005", "1405", "1105"}) {
        sim::Script s;
        s.replyCode = "1008";
        pad.script(code, s);
    }
    EXPECT_EQ(link->TerminalCardSwipe(0, 1, kTrackTagDefault), 0);
    EXPECT_EQ(link->TerminalReadIcTrack(0, 1, kTrackTagDefault), 0);
    EXPECT_EQ(link->TerminalCardSwipeEnc(0, 1), 0);
    const Rows rows = logRows();
    EXPECT_EQ(rows[2], Row("机具非全加密刷卡指令返回的命令错误", "错误"));
    EXPECT_EQ(rows[5], Row("机具获取IC磁道指令命令错误", "错误"));
    EXPECT_EQ(rows[8], Row("返回命令号错误", "错误"));
}

TEST_F(Cards, FullEncryptionSwipeTakesTheTrimmedMaskedNumber) {
    const struct { std::string field; std::string shown; } cases[] = {
        {"6222021234567890123 ", "622202*********0123"},
        {"   6222021234567890", "622202******7890"},
        {"6222021234          ", "6222021234"},
    };
    for (const auto& c : cases) {
        card.cardNo20 = c.field;
        pad.setCard(card);
        ASSERT_EQ(link->TerminalCardSwipeEnc(3, -100), 1);
        EXPECT_EQ(narrow(trade.ManualCardNo), c.shown);
        EXPECT_EQ(narrow(link->CardNo), c.shown);
    }
    const sim::Bytes sent = pad.frames().back().bytes;
    EXPECT_EQ(std::string(sent.begin() + 2, sent.end()), "110504-100");
}

TEST(CardText, MaskingExpiryAndSwipeTexts) {
    const struct { std::u16string in, out; } masks[] = {
        {u"1234567890", u"1234567890"}, {u"6222021234567890", u"622202******7890"},
        {u"6222021234567890123", u"622202*********0123"}, {u"", u""}};
    for (const auto& m : masks) EXPECT_EQ(MaskCardNo(m.in), m.out);

    char exp[5] = "----";
    ExpiryFromTrack2("376222021234567890123", exp);
    EXPECT_STREQ(exp, "----");
    ExpiryFromTrack2("376222021234567890123=2512101", exp);
    EXPECT_STREQ(exp, "2512");

    const struct { int result; const char* text; } texts[] = {
        {-1, "用户取消刷卡！"}, {-2, "用户刷卡超时！"}, {0, "用户刷卡请求失败！"}, {1, ""}};
    for (const auto& t : texts) {
        char out[64] = "leftover";
        EXPECT_EQ(TerminalLink::SwipeErrorText(t.result, out), 1);
        EXPECT_STREQ(out, t.text);
    }
}

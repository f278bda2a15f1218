// The customer display, the terminal's screen, beeps and idle screen, the
// text print and the custom input commands.
#include <thread>

#include "terminal_fixture.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

// Opens the link on a plain terminal before each test. The base SetUp has to run first because
// openOn needs the link it creates. The terminal is a member, so it outlives the link, which
// TearDown releases.
struct Screen : TerminalFixture {
    sim::TerminalSim pad{sim::Protocol::Plain};
    void SetUp() override {
        TerminalFixture::SetUp();
        openOn(pad);
    }
};

// Builds one 16-byte display line as the frame carries it: text cut at 16 bytes, the rest filled
// with NULs, or with spaces when blanks is set. Eight bytes of text are thus followed by eight
// NULs.
sim::Bytes line(const std::string& text, bool blanks = false) {
    sim::Bytes b(16, blanks ? ' ' : 0);
    std::copy(text.begin(), text.begin() + static_cast<long>(std::min<std::size_t>(16, text.size())), b.begin());
    return b;
}

}  // namespace

TEST_F(TerminalFixture, TheCustomerDisplayGetsItsLampThenItsAmount) {
    // Each write first drops what the display has not read yet, as the port's
    // purge does: the pauses between the commands must be long enough for the
    // simulator's thread to read, also on a loaded machine.
    SetTerminalTimeScale(2.0);
    sim::TerminalSim display{sim::Protocol::Display};
    link->SetCustomerDisplayAmount(2, "8.00");  // before any open: nothing
    mapPort(8, display.devicePath());
    // COM9 is mapped to nothing, so the open fails and must leave no half-open port behind.
    EXPECT_EQ(link->InitCustomerDisplay(9), -1);
    EXPECT_FALSE(link->CustDisplayPort);
    // Success is 0 here, unlike the terminal members, which return 1.
    ASSERT_EQ(link->InitCustomerDisplay(8), 0);
    link->SetCustomerDisplayAmount(2, "8.00");
    link->SetCustomerDisplayAmount(1, "");
    // Thirty nines are sent and 27 arrive: the amount is cut, and the closing 0x0D still follows.
    link->SetCustomerDisplayAmount(3, std::string(30, '9').c_str());
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // Each call makes two commands: 1B 73 with the lamp digit, then 1B 51 41 with the amount and
    // 0D. The three calls give 11, 7 and 34 bytes, 52 in all; the empty amount still sends its
    // command with nothing between 41 and 0D.
    const sim::Bytes expect = [] {
        sim::Bytes e = {0x1B, 0x73, 0x32, 0x1B, 0x51, 0x41, 0x38, 0x2E, 0x30, 0x30, 0x0D,
                        0x1B, 0x73, 0x31, 0x1B, 0x51, 0x41, 0x0D, 0x1B, 0x73, 0x33, 0x1B, 0x51, 0x41};
        e.insert(e.end(), 27, '9');
        e.push_back(0x0D);
        return e;
    }();
    // The simulator reads on its own thread, so the bytes are polled for until the expected count
    // or the deadline. The comparison afterwards catches wrong content as well as a timeout.
    while (display.rawReceived().size() < expect.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(display.rawReceived(), expect);
    // A second open replaces the first link.
    sim::TerminalSim other{sim::Protocol::Display};
    mapPort(10, other.devicePath());
    ASSERT_EQ(link->InitCustomerDisplay(10), 0);
    link->SetCustomerDisplayAmount(0, "1");
    // Eight bytes are the whole output of this call: three for the lamp, three to start the
    // amount, the 1 and the closing 0D.
    while (other.rawReceived().size() < 8 && std::chrono::steady_clock::now() < deadline + 3s)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(other.displayAmount(), "1");
    // The first display's count has not moved, so nothing went to the link that was replaced.
    EXPECT_EQ(display.rawReceived().size(), expect.size());
}

TEST_F(Screen, ShowTextFramesLinesAndTime) {
    // The time field has two digits and takes the last two of the number, so 120 goes out as 20.
    // The length 70 counts the four command digits, the two time digits and four lines of 16.
    ASSERT_EQ(link->TerminalShowText(120, "交易失败", nullptr, "     ", "    "), 1);
    sim::Bytes expect = {70, 0, '1', '0', '1', '3', '2', '0'};
    // A null line is sent as 16 spaces, whereas a short or empty string is filled up with NULs.
    for (const sim::Bytes& l : {line("交易失败"), line("", true), line("     "), line("    ")})
        expect.insert(expect.end(), l.begin(), l.end());
    EXPECT_EQ(pad.frames().back().bytes, expect);
    ASSERT_EQ(link->TerminalShowText(30, "12345678901234567890", "", nullptr, nullptr), 1);
    const sim::Bytes sent = pad.frames().back().bytes;
    // The first line starts after two length bytes, four command digits and two time digits. Its
    // 20 characters are cut to 16, so the second line still begins at byte 24.
    EXPECT_EQ(sim::Bytes(sent.begin() + 8, sent.begin() + 24), line("1234567890123456"));
    EXPECT_EQ(sim::Bytes(sent.begin() + 24, sent.begin() + 40), line(""));
    sim::Script refused;
    refused.status = "01";
    pad.script("1013", refused);
    EXPECT_EQ(link->TerminalShowText(60, "a", "b", "c", "d"), 0);
    EXPECT_EQ(logRows().back(), Row("机具显示信息指令设置提示信息失败", "错误"));
}

TEST_F(TerminalFixture, DialUpDisplayOverComAndUsb) {
    sim::TerminalSim dpos{sim::Protocol::Dpos};
    openOn(dpos);
    const struct { const char* status; int result; Row row; } cases[] = {
        {"00", 1, {"拨号机具显示信息指令成功", "信息"}},
        {"98", -1, {"拨号机具显示信息指令数据被篡改", "错误"}},
        {"05", -1, {"拨号机具显示信息指令接收完成", "信息"}},
    };
    // Status 98 has its own error row. Any other refusal, here 05, logs only that the reply was
    // received, so the -1 is what marks the failure.
    for (const auto& c : cases) {
        sim::Script s;
        s.status = c.status;
        dpos.script("1013", s);
        EXPECT_EQ(link->DialShowTextCom(99, "x", nullptr, nullptr, nullptr), c.result) << c.status;
        EXPECT_EQ(logRows().back(), c.row);
        EXPECT_TRUE(dpos.frames().back().valid);  // its check byte
        // One byte more than the 72 of the plain terminal's display frame: the check byte.
        EXPECT_EQ(dpos.frames().back().bytes.size(), 73u);
    }
    link->usbLibraryFolder = dir.path();  // no library there
    EXPECT_EQ(link->DialShowTextUsb(99, "x", nullptr, nullptr, nullptr), -1);
}

TEST_F(Screen, EncryptedDisplayStatuses) {
    int code = 0;
    // With a length of 0 the call returns 0 before anything is sent.
    EXPECT_EQ(link->sendtip_Enc(30, 0, nullptr, nullptr, nullptr, nullptr, &code), 0);
    EXPECT_TRUE(pad.frames().empty());

    const std::string cipher = "CIPHERBYTES12345";
    // The cipher's size is taken from ReplyLength less 65: 81 - 65 = 16 here.
    trade.ReplyLength = 65 + static_cast<int>(cipher.size());
    std::memcpy(trade.ReplyBody, cipher.data(), cipher.size());
    const struct { const char* status; sim::Bytes data; int result; int code; } cases[] = {
        {"00", {}, 1, 0}, {"01", {}, -4, 0}, {"06", {}, -6, 0}, {"99", bytes("051"), 99, 81}, {"07", {}, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        sim::Script s;
        s.status = c.status;
        s.data = c.data;
        pad.script("1115", s);
        // Reset before each call, so that the expected 0 shows that statuses other than 99 report
        // no code. For 99 the three characters 051 are read as hexadecimal: 0x51 is 81.
        code = 0;
        EXPECT_EQ(link->sendtip_Enc(130, 0x1234, "可用:|M089101", nullptr, "账面:|M076088", nullptr, &code), c.result);
        EXPECT_EQ(code, c.code);
    }
    // After the command come the time 130 as 30, the length argument 0x1234 with its low byte
    // first, and the cipher's own size 16 in two bytes. The first byte is filled in at the end.
    sim::Bytes expect = {0, 0, '1', '1', '1', '5', '3', '0', 0x34, 0x12, 16, 0};
    expect.insert(expect.end(), cipher.begin(), cipher.end());
    const std::string t1 = "可用:|M089101", t3 = "账面:|M076088";
    // The size of the text block covers both texts and four length bytes, one per line. In GBK
    // each text has 13 bytes, so it is 13 + 13 + 4 = 30.
    expect.push_back(static_cast<std::uint8_t>(t1.size() + t3.size() + 4));
    expect.push_back(static_cast<std::uint8_t>(t1.size()));
    expect.insert(expect.end(), t1.begin(), t1.end());
    // A null line is sent as a zero length byte with no text, which keeps the third text in third
    // place.
    expect.push_back(0);
    expect.push_back(static_cast<std::uint8_t>(t3.size()));
    expect.insert(expect.end(), t3.begin(), t3.end());
    expect.push_back(0);
    // The length leaves out its own two bytes: the frame has 59, so the field says 57.
    expect[0] = static_cast<std::uint8_t>(expect.size() - 2);
    EXPECT_EQ(pad.frames().back().bytes, expect);
    EXPECT_EQ(logRows().back(), Row("加密显示指令设置提示信息失败", "错误"));
}

TEST_F(Screen, BeepsAndTheIdleScreenSendAndDoNotWaitForAnAnswer) {
    link->TerminalBeep(2);
    link->TerminalIdleScreen();
    // The calls return without an answer, so the test has to wait until the terminal's thread has
    // read the frames before it looks at them.
    ASSERT_TRUE(pad.waitFrames(2, 3000ms));
    EXPECT_EQ(pad.frames()[0].bytes, (sim::Bytes{5, 0, '1', '0', '1', '7', 0x02}));
    EXPECT_EQ(pad.frames()[1].bytes, (sim::Bytes{4, 0, '1', '0', '1', '8'}));
    link->DialBeepCom(1);
    // The count is sent in one byte: 258 is 0x102, and 0x02 arrives.
    link->DialBeepCom2(258);
    ASSERT_TRUE(pad.waitFrames(4, 3000ms));
    sim::Bytes beep = {6, 0, '1', '0', '1', '7', 0x01};
    // The check byte is computed over the seven bytes before it, the length included, and the
    // length of 6 already counts it.
    beep.push_back(XorCheckByte(beep.data(), beep.size()));
    EXPECT_EQ(pad.frames()[2].bytes, beep);
    EXPECT_EQ(pad.frames()[3].bytes[6], 0x02);
    EXPECT_EQ(logRows(), (Rows{{"机具鸣叫指令发送", "信息"},
                               {"机具返回待机界面指令发送", "信息"},
                               {"拨号机具鸣叫指令（com）发送", "信息"},
                               {"拨号机具鸣叫指令2（com）发送", "信息"}}));
}

TEST_F(Screen, TextPrintStatusesAndItsCeiling) {
    // The text holds a backslash and an n as two characters. The member turns them into one line
    // feed, so the frame is one byte shorter than the input suggests.
    ASSERT_EQ(link->TerminalPrintText(u"line one\\nline two"), 1);
    EXPECT_EQ(pad.printed().back(), "line one\nline two");
    const sim::Bytes sent = pad.frames().back().bytes;
    // The literal is split because a hexadecimal escape takes as many hex digits as follow:
    // written together, the 0 would become part of the escape.
    EXPECT_EQ(std::string(sent.begin() + 2, sent.begin() + 10), std::string("102955") + "\x01" "0");
    EXPECT_EQ(std::string(sent.begin() + 10, sent.end()), "line one\nline two");

    const struct { const char* status; int result; } cases[] = {{"01", -1}, {"02", -2}, {"03", -3}, {"04", 0}};
    for (const auto& c : cases) {
        sim::Script s;
        s.status = c.status;
        pad.script("1029", s);
        EXPECT_EQ(link->TerminalPrintText(u"x"), c.result) << c.status;
    }
    // The largest text: a head of ten bytes and 4086 characters fill 4096 bytes, and the length
    // field says 4094, which is 0xFE 0x0F on the wire.
    ASSERT_EQ(link->TerminalPrintText(codec::WideString(4086, u'A')), 1);
    const sim::Bytes full = pad.frames().back().bytes;
    EXPECT_EQ(full.size(), 4096u);
    EXPECT_EQ(full[0] | (full[1] << 8), 4094);
    const std::size_t frames = pad.frames().size();
    // One character more is refused with 0 and an error row.
    EXPECT_EQ(link->TerminalPrintText(codec::WideString(4087, u'A')), 0);
    EXPECT_EQ(pad.frames().size(), frames);  // not printed cut
    EXPECT_EQ(logRows().back().second, "错误");
}

TEST_F(Screen, CustomInputIsDecipheredIntoTheCallersBuffer) {
    const std::string prompt = "输入身份证后6位：";
    const struct { std::string typed; int blocks; } cases[] = {{"123456", 1}, {"13800138000", 2}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pad.setTypedInput(c.typed);
        std::uint8_t out[256];
        // The pattern makes a write past the deciphered data visible.
        std::memset(out, 0xAA, sizeof out);
        ASSERT_EQ(link->SendGetOtherInfo(prompt.c_str(), static_cast<int>(prompt.size()), kInputTagDefault, 6, out,
                                         sizeof out),
                  1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.typed.size()), c.typed);
        // The input is deciphered in blocks of eight: 123456 takes one, so byte 8 must be
        // untouched; eleven digits take two, so byte 16; empty input takes none, so even byte 0
        // keeps the pattern.
        EXPECT_EQ(out[8 * c.blocks], 0xAA);  // nothing past the last block
    }
    const sim::Bytes sent = pad.frames().back().bytes;
    // Besides the prompt there are 18 bytes, among them two for the length, four command digits,
    // the prompt's length byte at index 6 and the ten-byte tag at the end.
    EXPECT_EQ(sent.size(), prompt.size() + 18);
    EXPECT_EQ(sent[6], prompt.size());
    EXPECT_EQ(std::string(sent.end() - 10, sent.end()), kInputTagDefault);

    std::uint8_t out[256] = {};
    const std::string big(256, 'p');
    // The prompt's length goes into one byte, so 256 cannot be sent and is refused.
    EXPECT_EQ(link->SendGetOtherInfo(big.c_str(), 256, kInputTagDefault, 0, out, sizeof out), -1);
    const struct { const char* status; int result; } statuses[] = {{"02", -3}, {"01", -4}, {"09", -5}};
    for (const auto& s : statuses) {
        sim::Script sc;
        sc.status = s.status;
        pad.script("1030", sc);
        EXPECT_EQ(link->SendGetOtherInfo("p", 1, kInputTagDefault, 0, out, sizeof out), s.result);
    }
    EXPECT_EQ(link->SendGetOtherInfo_Enc("p", 1, "02", "|Z1xxx", 11), 1);
    const sim::Bytes enc = pad.frames().back().bytes;
    EXPECT_EQ(std::string(enc.begin() + 2, enc.end()), std::string("1121\x01p02\x0b|Z1xxx"));
    // Without a port the result is -2, yet a null prompt still gives -1: the arguments are checked
    // before the port.
    link->sport.reset();
    EXPECT_EQ(link->SendGetOtherInfo("p", 1, kInputTagDefault, 0, out, sizeof out), -2);
    EXPECT_EQ(link->SendGetOtherInfo(nullptr, 1, kInputTagDefault, 0, out, sizeof out), -1);
}

// Needs neither a store nor a port, so it builds a bare link instead of using the fixture.
TEST(LargeAmount, FeatureCodeAmountTextAndStatusTexts) {
    TradeState t;
    TerminalLink link(t);
    const struct { int len; std::uint8_t second; int mode; bool kept; } gates[] = {
        {2, 0x01, 0, true}, {2, 0x01, 1, false}, {2, 0x03, 0, true}, {2, 0x03, 1, true}, {1, 0x03, 0, false},
        {1, 0x03, 1, false}};
    // The settings survive only with a feature code of two bytes and the mode's bit in the second
    // one: 0x01 for mode 0, 0x02 for mode 1. The one-byte cases leave 0x03 in the second byte,
    // which must then not be looked at.
    for (const auto& g : gates) {
        link.AppFeatureCodeLen = g.len;
        link.AppFeatureCode[1] = g.second;
        link.EncryptMode = g.mode;
        link.LargeAmountBit0 = link.LargeAmountBit1 = link.LargeAmountBit2 = link.IsLargeAmount = 1;
        link.ProcessLargeAmountFeatureCode();
        // The four values were set to 1, so the sum is 4 when kept. A sum of 0 shows that they are
        // cleared together.
        EXPECT_EQ(link.IsLargeAmount + link.LargeAmountBit0 + link.LargeAmountBit1 + link.LargeAmountBit2,
                  g.kept ? 4 : 0);
    }
    const struct { const char* in; int result; const char* out; } amounts[] = {
        {"000000012345", 1, "123.45"}, {"000000000005", 1, "0.05"}, {"000000000012", 1, "0.12"},
        {"000000000000", 1, "0.00"},   {"100000000000", 1, "1000000000.00"}, {"00000001234", -1, ""},
        {"0000000a2345", -2, ""}};
    // The input is twelve digits in hundredths: 000000012345 gives 123.45. Eleven characters give
    // -1 and a letter gives -2, both leaving the output empty. The longest result has 13
    // characters and fits the 16-byte buffer with its NUL.
    for (const auto& a : amounts) {
        char out[16] = {};
        EXPECT_EQ(TerminalLink::FormatAmountText(a.in, out), a.result) << a.in;
        EXPECT_STREQ(out, a.out);
    }
    std::vector<std::string> shown;
    link.SetStatusText = [&](const char* s) { shown.emplace_back(s); };
    // Eight results go in and seven texts come out: one of them shows nothing, although the call
    // returns 1 for it too.
    for (int r : {1, 0, -1, -2, -3, -4, -5, 7}) EXPECT_EQ(link.LargeAmountStatusText(r), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"正在交易，请等待.....", "指令解析错", "大额限制参数有误", "大额限制参数有误",
                                               "大额限制用户输入超时", "大额限制用户取消输入", "大额限制其他错误"}));
}

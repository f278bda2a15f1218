// The voucher print members and the template language.
#include <algorithm>
#include <array>

#include "sim/bankhost_cipher.h"
#include "sim/bankhost_sim.h"
#include "terminal_fixture.h"

using namespace brisko;
using namespace brisko::test;

namespace {

// Opens the link on a plain terminal that prints what it is sent. The helpers stage what a voucher
// under full encryption needs: signOn puts the keys into the terminal, receive puts a host reply
// into the trade state, and sentText cuts the text out of the last frame.
struct Vouchers : TerminalFixture {
    sim::TerminalSim pad{sim::Protocol::Plain};
    void SetUp() override {
        TerminalFixture::SetUp();
        openOn(pad);
        trade.TerminalNo = u"12345678";
    }
    // The full-encryption key the terminal shares with the front end, and the
    // MAC key a sign-on left in the terminal.
    const std::array<std::uint8_t, 16> fullKey{0x31, 0x42, 0x53, 0x64, 0x75, 0x86, 0x97, 0xA8,
                                               0xB9, 0xCA, 0xDB, 0xEC, 0xFD, 0x0E, 0x1F, 0x20};
    // Loads both keys and returns the MAC key, which is bytes 12 to 19 of the 24-byte block, 0x71
    // to 0x94 in steps of 5. Replies must be built with this value, or the terminal finds their
    // MAC wrong.
    std::array<std::uint8_t, 8> signOn() {
        pad.setFullEncryptionKey(sim::Bytes(fullKey.begin(), fullKey.end()));
        std::uint8_t block[24];
        for (int i = 0; i < 24; ++i) block[i] = static_cast<std::uint8_t>(0x35 + 5 * i);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(link->sendsavetpktak(block), 1);
        std::array<std::uint8_t, 8> mak;
        std::copy(block + 12, block + 20, mak.begin());
        return mak;
    }
    // The front end's reply as the control keeps it: merchant and terminal
    // numbers, then the cipher.
    void receive(const std::string& cipher) {
        // The two numbers take 15 and 8 bytes, so the cipher starts at byte 23 of the body.
        const std::string body = "123456789012345" "12345678" + cipher;
        ASSERT_LE(body.size(), sizeof trade.ReplyBody);
        std::memcpy(trade.ReplyBody, body.data(), body.size());
        trade.ReplyLength = 65 + static_cast<int>(body.size());
        // 88 is the 65 of the head and the 23 of the two numbers. Taking 88 off again gives the
        // cipher's size, which the balance test passes on.
        trade.ReplyLengthField = 88 + static_cast<int>(cipher.size());
    }
    // The text after the frame's head (8 bytes for 1015, 10 for 1019).
    std::string sentText(std::size_t head) {
        const sim::Bytes b = pad.frames().back().bytes;
        return std::string(b.begin() + static_cast<long>(head), b.end());
    }
};

// Fills a template from fixed values: the amount 1050 prints as 10.50. The holder's name is set in
// the voucher but not prepared in the values, so %cardowner% comes out empty.
std::string fill(const std::string& t, TemplateForm form = TemplateForm::Eprint3) {
    VoucherFields f;
    f.CardHolderName = "ZHANG";
    TemplateValues v;
    v.voucher = &f;
    v.amount = 1050;
    v.nowTime = "NOW";
    return FillTemplate(t, form, v, 10000);
}

}  // namespace

TEST(VoucherTemplate, TheLanguagesCases) {
    const std::string seventy(70, 'a');
    const struct { std::string in, out; } cases[] = {
        {"金额:%amount%\\n", "金额:10.50\n"},
        {"%unknown%X", "X"},
        {"100%%", "100%"},           // "%%" gives one '%', the second opens the next name
        {"%%amount%", "%10.50"},
        {"%" + seventy, std::string(7, 'a')},  // the '%' and the next 63 dropped
        {"tail %amount", "tail "},
        {"%cardowner%/%nowtime%", "/NOW"},  // the member prepared no owner here
        {"%%d%s%n", "%s"},                   // never used as a format
    };
    for (const auto& c : cases) EXPECT_EQ(fill(c.in), c.out) << c.in;
    // In the form of the second print member these placeholders are known but stay empty, while
    // the bars between them remain.
    EXPECT_EQ(fill("%batch%|%voidauthno%|%authorization%", TemplateForm::Print2), "||");

    const struct { std::string in, out; } masks[] = {
        {"6222021234567890123", "622202*********0123"}, {"  6222021234567890", "  622202******7890"},
        {"1234567890", "1234567890"}, {"12345678901", "123456*8901"}, {"    ", "    "}, {"", ""}};
    // The first six and the last four characters stay and the rest become stars: 19 digits get 9
    // stars, 11 get one, and 10 are left alone. Leading blanks are skipped before counting.
    for (const auto& m : masks) {
        std::string s = m.in;
        // Works in place and keeps the length. For the empty string the pointer leads to the
        // terminating NUL.
        MaskVoucherCardNo(&s[0]);
        EXPECT_EQ(s, m.out) << m.in;
    }
}

TEST_F(Vouchers, TheFixedRecordIs148Bytes) {
    // An array and not a literal, because the member masks the number in the caller's memory.
    char card[] = "6222021234567890123";
    link->voucher.MerchantName = "SHOP";
    ASSERT_EQ(link->sendprint(3, "898310048161234", "00", card, "2512", "261227101010", "ORDER1", "REF000000001",
                              "123456", "000000001050", 1, nullptr),
              1);
    const sim::Bytes b = pad.frames().back().bytes;
    ASSERT_EQ(b.size(), 148u);
    // 0x92 is 146, the record's 148 bytes without the two of the length.
    EXPECT_EQ(b[0], 0x92);
    EXPECT_EQ(b[1], 0x00);
    const std::string s(b.begin(), b.end());
    // The command 1015, then the first argument 3 as two digits.
    EXPECT_EQ(s.substr(2, 6), "101503");
    EXPECT_EQ(s.substr(8, 32), "SHOP" + std::string(28, ' '));
    EXPECT_EQ(s.substr(40, 15), "898310048161234");
    EXPECT_EQ(s.substr(55, 8), std::string(8, ' '));
    // The card field is 20 wide, so the 19 characters of the masked number are followed by one
    // blank.
    EXPECT_EQ(s.substr(65, 20), "622202*********0123 ");
    EXPECT_EQ(s.substr(101, 16), "ORDER1          ");
    EXPECT_EQ(s.substr(147, 1), "1");
    EXPECT_STREQ(card, "622202*********0123");
}

TEST_F(Vouchers, StatusesAndRows) {
    const struct { const char* status; int result; Row row; } cases[] = {
        {"01", -1, {"机具打印指令打印机缺纸", "警告"}},
        {"02", -2, {"机具打印指令打印机故障", "警告"}},
        {"03", -3, {"机具打印指令取消打印", "信息"}},
        {"09", 0, {"机具打印指令打印凭证失败", "错误"}},
    };
    for (const auto& c : cases) {
        sim::Script s;
        s.status = c.status;
        pad.script("1015", s);
        // Made anew for each call, since the call before has put stars into its own.
        char card[] = "6222021234567890";
        EXPECT_EQ(link->sendprint(1, "m", "00", card, "", "", "", "", "", "", 0, "free"), c.result);
        EXPECT_EQ(logRows().back(), c.row);
    }
    sim::Script wrong;
    // A reply under another command code gives 0 and the row for a wrong command, so its status is
    // not taken as a print result.
    wrong.replyCode = "1014";
    pad.script("1015", wrong);
    char card[] = "6222021234567890";
    EXPECT_EQ(link->sendprint2(1, "", "", card, "", "", "", "", "", "", nullptr), 0);
    EXPECT_EQ(logRows().back(), Row("机具打印指令2命令错", "错误"));
}

TEST_F(Vouchers, TemplatesPerMember) {
    link->voucher.PrintTemplate = "%cardno%|%cardowner%|%batch%|%ylterm%";
    link->voucher.CardHolderName = "  LI SI ";
    link->voucher.ReplyUnionPayTerminalNo = "YL000001";
    std::strcpy(trade.BatchNo, "000007");
    link->postype = 3;
    char c1[] = " 6222021234567890 ";
    ASSERT_EQ(link->sendprint2(1, "", "", c1, "", "", "", "", "", "", nullptr), 1);
    // Untrimmed: the trailing blank counts among the last four.
    EXPECT_EQ(sentText(8), " 622202*******890 |  LI SI ||");
    // The same number with its blanks, but this member trims first: 16 digits keep six and four
    // and get six stars, against seven above.
    char c2[] = " 6222021234567890 ";
    ASSERT_EQ(link->TerminalPrintTemplate(1, "", "", c2, "", "", "", "", "", "", nullptr, 1, 2), 1);
    EXPECT_EQ(sentText(10), "622202******7890|LI SI|000007|YL000001");
    // The last two arguments go into the head as digits, which is why its text starts at byte 10
    // instead of 8.
    EXPECT_EQ(pad.frames().back().bytes[8], '1');
    EXPECT_EQ(pad.frames().back().bytes[9], '2');
    EXPECT_EQ(link->voucher.CardHolderName, "LI SI");  // trimmed in place
    link->voucher.TradeType = 100;                       // prepaid cards print their whole number
    char c3[] = "6222021234567890";
    ASSERT_EQ(link->sendeprint3(1, "", "", c3, "", "", "", "", "", "", nullptr, 0, 0), 1);
    EXPECT_EQ(sentText(10), "6222021234567890|LI SI|000007|YL000001");
}

TEST_F(Vouchers, ALongVoucherWithTheNameGoesAgainWithoutIt) {
    link->postype = 5;
    link->voucher.ReceiptFooter = "HEAD";
    link->voucher.ReceiptFooter2 = "FOOT";
    link->voucher.PrintTemplate = std::string(600, 'x') + "%cardowner%|%balance%|%batch%|%nowtime%";
    link->voucher.CardHolderName = "WANG";
    std::strcpy(trade.BatchNo, "000007");
    char card[] = "6222021234567890";
    ASSERT_EQ(link->TerminalPrintTemplate(1, "", "", card, "", "", "", "", "", "88.00", "12:00", 0, 0), 1);
    // Name, balance and batch number are set and yet absent from the frame, which keeps the bars,
    // the time and the 600 characters. The footer values stand before and after the text, each
    // parted from it by a line feed.
    EXPECT_EQ(sentText(10), "HEAD\n" + std::string(600, 'x') + "|||12:00\nFOOT");
}

TEST(VoucherLayout, PlaceholdersBecomeLayoutCodesByTradeType) {
    const struct { std::string body; int type; bool alt; std::string out; } cases[] = {
        {"卡号:%cardno%\\n", 1, false, "卡号:|C076095\n"},
        {"%voidauthno%", 0, false, ""},
        {"%voidauthno%", 2, false, "|C136141"},
        {"%amount%", 3, false, "%amount%"},
        {"%amount%", 9, false, "%amount%"},
        {"%referno%", 9, false, "|C076087"},
        {"%nosuch%%%", 0, false, "%"},
        {"ab %cardno", 0, false, "ab "},  // a '%' never closed goes with the rest
        {"交易时间:2026/12/27 10:10:10 end", 0, false,
         "交易时间:|C116119/|C120121/|C122123 |C124125:|C126127:|C128129 end"},
        {"交易时间:2026/12/27 10:10:10 end", 1, false,
         "交易时间:|C142145/|C146147/|C148149 |C150151:|C152153:|C154155 end"},
        {"交易时间:2026/12/27 10:10:10 end", 0, true, "交易时间:2026/12/27 10:10:10 end"},
        {"交易时间:10:10", 5, false, "交易时间:"},
    };
    // A layout code is a letter with the first and last position in the reply's record: C076095 is
    // the 20 bytes 76 to 95. The trade type picks the positions, and a placeholder a type does not
    // translate may vanish, as %voidauthno% does for type 0, or stay as text, as %amount% does for
    // types 3 and 9.
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(TranslateVoucherText(c.body, c.type, c.alt, out)) << c.body;
        EXPECT_EQ(out, c.out) << c.body << " / " << c.type;
    }
    std::string out;
    // A name may have 62 characters. With 63 the translation fails as a whole instead of cutting
    // the name.
    EXPECT_TRUE(TranslateVoucherText("%" + std::string(62, 'a') + "%", 0, false, out));
    EXPECT_FALSE(TranslateVoucherText("%" + std::string(63, 'a') + "%", 0, false, out));
}

TEST_F(Vouchers, TheFullEncryptionVoucherFrameAndStatuses) {
    const std::string cipher = "ENCIPHERED-REPLY";
    trade.ReplyLength = 65 + static_cast<int>(cipher.size());
    // The frame carries this field less 88: 300 - 88 = 212.
    trade.ReplyLengthField = 300;
    std::memcpy(trade.ReplyBody, cipher.data(), cipher.size());
    link->voucher.TradeType = 0;
    link->voucher.PrintBody = "卡号:%cardno%\\n100%";
    link->voucher.PrintTail = "谢谢惠顾\\n欢迎再来";  // two eight-byte words in GBK
    int code = -1;
    ASSERT_EQ(link->TerminalPrintVoucherEnc(&code), 1);
    const sim::Bytes b = pad.frames().back().bytes;
    const std::string text = "卡号:|C056075\n100";  // the last '%' is never closed
    const std::string footer = "谢谢惠顾\n欢迎再来";
    ASSERT_EQ(footer.size(), 17u);
    // Two lengths follow the command, both with the low byte first: 212 from the reply's length
    // field, and 16 for the cipher itself.
    sim::Bytes expect = {0, 0, '1', '1', '1', '3', 212, 0, 16, 0};
    expect.insert(expect.end(), cipher.begin(), cipher.end());
    // The text's length takes two bytes, the footer's below only one, which limits a footer to 255
    // bytes.
    expect.push_back(static_cast<std::uint8_t>(text.size()));
    expect.push_back(0);
    expect.insert(expect.end(), text.begin(), text.end());
    expect.push_back(17);
    expect.insert(expect.end(), footer.begin(), footer.end());
    // The frame has 63 bytes: 10 of head, 16 of cipher, 2 + 17 of text and 1 + 17 of footer. The
    // length field says 61.
    expect[0] = static_cast<std::uint8_t>(expect.size() - 2);
    EXPECT_EQ(b, expect);
    EXPECT_EQ(link->voucher.PrintTail, footer);  // the member keeps its line feeds

    const struct { const char* status; sim::Bytes data; int result; int code; } cases[] = {
        {"01", {}, -1, -1}, {"02", {}, -2, -1}, {"03", {}, -3, -1}, {"04", {}, -4, -1},
        {"05", {}, -5, -1}, {"06", {}, -6, -1}, {"99", bytes("051"), 99, 81}, {"07", {}, 0, -1}};
    for (const auto& c : cases) {
        sim::Script s;
        s.status = c.status;
        s.data = c.data;
        pad.script("1113", s);
        // Set to -1 before each call, so a status other than 99 is seen to leave it alone. With 99
        // the characters 051 are read as hexadecimal and give 81.
        code = -1;
        EXPECT_EQ(link->TerminalPrintVoucherEnc(&code), c.result) << c.status;
        EXPECT_EQ(code, c.code);
    }
    const Rows rows = logRows();
    // Several statuses have been logged by now, so the rows are looked for in the whole log and
    // not at its end.
    for (const Row& r : {Row("机具全加密打印指令打印机缺纸", "警告"), Row("机具全加密打印指令取消打印", "信息"),
                         Row("机具全加密打印指令Mac校验错", "错误"), Row("机具全加密打印指令交易返回错误", "错误")})
        EXPECT_NE(std::find(rows.begin(), rows.end(), r), rows.end()) << r.first;

    // Frames stay inside their buffers: nothing is printed cut.
    const std::size_t sent = pad.frames().size();
    // One byte more than the footer's length byte can express.
    link->voucher.PrintTail = std::string(256, 'f');
    EXPECT_EQ(link->TerminalPrintVoucherEnc(&code), 0);
    link->voucher.PrintTail = "ok";
    // The frame holds 4096 bytes: 13 for the head and the length fields, 16 of cipher and 2 of
    // footer leave 4065 for the text. This body has 4066.
    link->voucher.PrintBody = std::string(4096 - 13 - 16 - 2 + 1, 'x');
    EXPECT_EQ(link->TerminalPrintVoucherEnc(&code), 0);
    // The name is longer than the translation accepts, so the body fails before a frame is built.
    link->voucher.PrintBody = "%" + std::string(64, 'n') + "%";
    EXPECT_EQ(link->TerminalPrintVoucherEnc(&code), 0);
    EXPECT_EQ(pad.frames().size(), sent);
    EXPECT_EQ(logRows().back().second, "错误");
}

TEST_F(Vouchers, AReplyCipherOfTheFrontEndPrintsTheHostsValues) {
    const std::array<std::uint8_t, 16> key{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                           0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    pad.setFullEncryptionKey(sim::Bytes(key.begin(), key.end()));
    std::uint8_t block[24];
    for (int i = 0; i < 24; ++i) block[i] = static_cast<std::uint8_t>(0x21 + 3 * i);
    ASSERT_EQ(link->sendsavetpktak(block), 1);
    std::array<std::uint8_t, 8> mak;
    // The MAC key is the first eight bytes of the block's second half, the part the reply below is
    // signed with.
    std::copy(block + 12, block + 20, mak.begin());

    // The sale's record: the values at the positions the layout codes name.
    std::string record(256, ' ');
    // The positions match the codes for trade type 0: terminal number from 16, amount from 44,
    // card number from 56 and reference from 76.
    record.replace(16, 8, "12345678");
    record.replace(44, 12, "000000001234");
    record.replace(56, 20, "622202******0123    ");
    record.replace(76, 12, "REF000000042");
    const std::string cipher = sim::BankHostSim::FullEncryptionReply(key, mak, record);
    ASSERT_LE(cipher.size(), sizeof trade.ReplyBody);
    std::memcpy(trade.ReplyBody, cipher.data(), cipher.size());
    trade.ReplyLength = 65 + static_cast<int>(cipher.size());
    // The record, eight bytes more and the 88 that the member takes off again.
    trade.ReplyLengthField = static_cast<int>(record.size()) + 8 + 88;
    link->voucher.TradeType = 0;
    link->voucher.PrintBody = "终端:%terminalid%\\n卡号:%cardno%\\n金额:%amount%\\n参考号:%referno%";
    link->voucher.PrintTail = "\\nEND";
    int code = 0;
    ASSERT_EQ(link->TerminalPrintVoucherEnc(&code), 1);
    ASSERT_FALSE(pad.printed().empty());
    // The terminal fills in the values after deciphering: the twelve-digit amount prints as 12.34,
    // and the card number keeps the four blanks of its 20-byte field.
    EXPECT_EQ(pad.printed().back(), "终端:12345678\n卡号:622202******0123    \n金额:12.34\n参考号:REF000000042\nEND");

    trade.ReplyBody[3] ^= 0x01;  // altered on the way: the MAC no longer holds
    EXPECT_EQ(link->TerminalPrintVoucherEnc(&code), -6);
}

TEST_F(Vouchers, EachReplyCipherPrintsAndShowsTheHostsValues) {
    const auto mak = signOn();
    sim::FullEncryptionValues v;
    v.terminalId = "12345678";
    v.orderId = "ORD0000000000042";
    v.voidOrderId = "ORD0000000000041";
    v.amount = "1234";
    v.cardNo = "621700******9876";
    v.referNo = "REF000000042";
    v.authNo = "AUTH01";
    v.voidAuthNo = "AUTH00";
    v.tradeTime = "20261227093015";
    v.cardOwner = "ZHANG/SAN";
    v.issuer = "ISSUER BANK";
    v.acquirer = "ACQ BANK";
    v.expired = "2512";
    v.batch = "000123";
    v.ylTerm = "87654321";
    v.ylMid = "123456789012345";
    v.authorization = "AZ0001";
    // The text must not be longer than n: the difference is unsigned and would wrap to a huge
    // count.
    const auto pad_ = [](const std::string& t, std::size_t n) { return t + std::string(n - t.size(), ' '); };
    // Fixed-width fields print with their trailing blanks, so the expected values are filled up to
    // the field's width. The fourteen digits of the trade time print with separators.
    const std::string time = "2026/12/27 09:30:15", card = pad_(v.cardNo, 20), owner = pad_(v.cardOwner, 24),
                      issuer = pad_(v.issuer, 30), acquirer = pad_(v.acquirer, 30), expired = pad_(v.expired, 7);
    link->voucher.PrintBody =
        "%terminalid%|%tradetime%|%cardno%|%cardowner%|%referno%|%authno%|%voidauthno%|%amount%|%orderid%|"
        "%voidorderid%|%issuer%|%acquirer%|%expired%|%batch%|%ylterm%|%ylmid%|%authorization%";
    const std::string tail = "|87654321|123456789012345|AZ0001";
    const struct { int replyType; int tradeType; std::string printed; } cases[] = {
        {113, 0, "12345678|" + time + "|" + card + "|" + owner + "|REF000000042|AUTH01||12.34|ORD0000000000042||" +
                     issuer + "|" + acquirer + "|" + expired + "|000123" + tail},
        {113, 4, "12345678|" + time + "|" + card + "|" + owner + "|REF000000042|AUTH01||12.34|ORD0000000000042||" +
                     issuer + "|" + acquirer + "|" + expired + "|000123" + tail},
        {119, 1, "12345678|" + time + "|" + card + "|" + owner + "|REF000000042|AUTH01|AUTH00|12.34|ORD0000000000042|"
                     "ORD0000000000041|" + issuer + "|" + acquirer + "|" + expired + "|000123" + tail},
        {115, 2, "12345678|" + time + "|" + card + "|" + owner + "|REF000000042|AUTH01|AUTH00|12.34|ORD0000000000042|"
                     "ORD0000000000041|" + issuer + "|" + acquirer + "|" + expired + "|000123" + tail},
        {113, 9, "%terminalid%|%tradetime%|" + card + "|%cardowner%|REF000000042|%authno%|%voidauthno%|%amount%|"
                     "%orderid%|%voidorderid%|" + issuer + "|%acquirer%|%expired%|%batch%|%ylterm%|%ylmid%|"
                     "%authorization%"},
    };
    // The reply type decides the layout of the record and the trade type the codes, so the two
    // must fit together. Types 0 and 4 print nothing for the voided order and its authorisation, 1
    // and 2 print both, and 9 translates just card number, reference and issuer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tradeType);
        receive(sim::FullEncryptionReplyOf(c.replyType, fullKey, mak, v));
        link->voucher.TradeType = c.tradeType;
        link->voucher.PrintTail = "";
        int code = 0;
        ASSERT_EQ(link->TerminalPrintVoucherEnc(&code), 1);
        EXPECT_EQ(pad.printed().back(), c.printed);
    }

    // A code past the record is the terminal's replacement error.
    receive(sim::FullEncryptionReplyOf(117, fullKey, mak, v));
    // The codes of trade type 1 reach further than the shorter balance record of reply type 117.
    link->voucher.TradeType = 1;
    int code = 0;
    EXPECT_EQ(link->TerminalPrintVoucherEnc(&code), -4);
}

TEST_F(Vouchers, TheBalanceCipherIsShownOnTheTerminal) {
    const auto mak = signOn();
    sim::FullEncryptionValues v;
    v.ledger = "10050";
    v.available = "8800";
    receive(sim::FullEncryptionReplyOf(117, fullKey, mak, v));
    int code = 0;
    // The codes name two amounts of 13 bytes: the ledger balance at 76 to 88 and the available one
    // at 89 to 101. The terminal shows 8800 as 88.00.
    ASSERT_EQ(link->sendtip_Enc(30, trade.ReplyLengthField - 88, "余额", "可用:|M089101", "账面:|M076088", nullptr,
                                &code), 1);
    ASSERT_EQ(pad.tips().size(), 1u);
    // The null fourth line comes out as an empty one, so four lines are shown in any case.
    EXPECT_EQ(pad.tips().back(), (std::vector<std::string>{"余额", "可用:88.00", "账面:100.50", ""}));

    // A sale's record holds no balance: its text there is no amount.
    v.cardOwner = "ZHANG/SAN";
    receive(sim::FullEncryptionReplyOf(113, fullKey, mak, v));
    EXPECT_EQ(link->sendtip_Enc(30, trade.ReplyLengthField - 88, nullptr, "可用:|M130142", nullptr, nullptr, &code), -4);
    receive(sim::FullEncryptionReplyOf(117, fullKey, mak, v));
    // Byte 9 of the cipher, behind the 23 bytes of the two numbers. One changed bit is enough for
    // the MAC check to fail with -6.
    trade.ReplyBody[23 + 9] ^= 0x20;  // altered on the way
    EXPECT_EQ(link->sendtip_Enc(30, trade.ReplyLengthField - 88, nullptr, "可用:|M089101", nullptr, nullptr, &code), -6);
    // Still the one display from the good reply: neither refused call showed anything.
    EXPECT_EQ(pad.tips().size(), 1u);
}

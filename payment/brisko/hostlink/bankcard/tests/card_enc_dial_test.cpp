// The full-encryption messages end to end (the terminal packs, the front end
// answers reply ciphers, the terminal prints and shows them), the dial-up
// terminal's messages and the print-status upload.
#include <algorithm>

#include "card_fixture.h"

using namespace brisko;
using namespace brisko::test;

namespace {

struct FullCard : CardFixture {
    const std::array<std::uint8_t, 16> fullKey{0x5A, 0x69, 0x78, 0x87, 0x96, 0xA5, 0xB4, 0xC3,
                                               0xD2, 0xE1, 0xF0, 0x0F, 0x1E, 0x2D, 0x3C, 0x4B};
    void SetUp() override {
        CardFixture::SetUp();
        sim::BankHostScript full;
        full.fullEncryption = true;
        host.script(10, full);
        ASSERT_EQ(link->sigin(), 1);
        ASSERT_EQ(link->EncryptMode, 1);
        pad.setFullEncryptionKey(sim::Bytes(fullKey.begin(), fullKey.end()));
        host.setFullEncryptionKey(fullKey);
        trade.Amount = 12345;
        link->OrderNo = "ORD0000042";
        bank->cenyue_Mac = "C1D2E3F4";
        ASSERT_EQ(link->TerminalCardSwipeEnc(0, trade.Amount), 1);
        ASSERT_EQ(link->TerminalGetPinEnc(), 1);
    }
    std::string print(int tradeType, const std::string& body) {
        link->voucher.TradeType = tradeType;
        link->voucher.PrintBody = body;
        link->voucher.PrintTail = "";
        int code = 0;
        EXPECT_EQ(link->TerminalPrintVoucherEnc(&code), 1);
        return pad.printed().empty() ? std::string() : pad.printed().back();
    }
};

}  // namespace

TEST_F(FullCard, ASalesReplyCipherPrintsTheHostsValues) {
    ASSERT_EQ(bank->sale_Enc(), 0);
    const sim::BankHostRequest r = last();
    EXPECT_EQ(r.type, 112);
    EXPECT_FALSE(r.enciphered);
    EXPECT_EQ(r.message.substr(49, 16), "07" "0005" "0102" "000000");
    // The terminal's packet: merchant, its trace, terminal, clock, order, amount, the tracks.
    ASSERT_GE(r.packet.size(), 79u);
    EXPECT_EQ(r.packet.substr(0, 15), "123456789012345");
    EXPECT_EQ(r.packet.substr(23, 8), "12345678");
    EXPECT_EQ(r.packet.substr(47, 20), "0000000000ORD0000042");
    EXPECT_NE(r.packet.find("C1D2E3F4"), std::string::npos);
    EXPECT_EQ(bank->ReplyCipherLength, trade.ReplyLength - 88);
    EXPECT_EQ(std::memcmp(bank->ReplyCipher, trade.ReplyBody + 23, std::size_t(bank->ReplyCipherLength)), 0);
    EXPECT_EQ(print(0, "%cardno%|%orderid%|%ylterm%|%issuer%"),
              "621700*********0123 |000000ORD0000042|87654321|SIM ISSUER BANK" + std::string(15, ' '));
}

TEST_F(FullCard, RefusalsAndLocalErrors) {
    WriteTerParam(&db, "YLSignInDate", "20261227");
    sim::BankHostScript other;
    other.replyType = 115;
    host.script(112, other);
    EXPECT_EQ(bank->sale_Enc(), -3);
    EXPECT_EQ(bank->LocalErrorText, "返回非消费指令");
    sim::BankHostScript echo;
    echo.echoFault = true;
    host.script(112, echo);
    EXPECT_EQ(bank->sale_Enc(), -1);
    EXPECT_EQ(logRows().back(), Row("全加密消费获得商户号不与岑越一致", "错误"));
    sim::BankHostScript refused;
    refused.code = "051";
    host.script(112, refused);
    EXPECT_EQ(bank->sale_Enc(), -1);
    EXPECT_EQ(param("YLtpktak_16"), "");
    EXPECT_EQ(param("YLSignInDate"), "");

    const std::size_t sent = host.requests().size();
    bank->cenyue_Mac = "SHORT";
    EXPECT_EQ(bank->sale_Enc(), -3);
    EXPECT_EQ(bank->LocalErrorText, "岑越Mac出错");
    EXPECT_EQ(bank->BalanceQueryEnc(), -3);
    EXPECT_EQ(bank->doreprint_Enc(), -3);
    EXPECT_EQ(bank->VoidSaleEnc(), -1);
    link->voucher.AltAmountMode = 1;  // the sale then sends eight zeros; the void still needs it
    EXPECT_EQ(bank->VoidSaleEnc(), -1);
    EXPECT_EQ(host.requests().size(), sent);
    EXPECT_EQ(bank->sale_Enc(), -1);  // the day's keys were cleared above: the host refuses again
}

TEST_F(FullCard, VoidQueryAndBalanceCiphersGoBackToTheTerminal) {
    link->v_OrderNo = "ORD0000041";
    ASSERT_EQ(bank->VoidSaleEnc(), 0);
    EXPECT_EQ(last().type, 118);
    EXPECT_EQ(last().packet.substr(67, 20), "0000000000ORD0000041");
    EXPECT_EQ(print(1, "%voidorderid%|%cardno%|%authorization%"), "000000ORD0000041|621700*********0123 |AZ0001");

    ASSERT_EQ(bank->doreprint_Enc(), 0);
    EXPECT_EQ(last().type, 114);
    EXPECT_EQ(last().message.size(), 116u);
    EXPECT_EQ(last().message.substr(65), "12345678" "123456789012345" "0000000000ORD0000042" "C1D2E3F4");
    EXPECT_EQ(print(2, "%orderid%|%batch%"), "000000ORD0000042|000123");

    sim::BankHostCardValues v;
    v.balance = "000000012345";
    v.ledger = "000000020000";
    host.setCardValues(v);
    ASSERT_EQ(bank->BalanceQueryEnc(), 0);
    EXPECT_EQ(last().type, 116);
    EXPECT_EQ(last().packet.substr(67, 8), "C1D2E3F4");
    int code = 0;
    ASSERT_EQ(link->sendtip_Enc(30, trade.ReplyLengthField - 88, "余额", "可用:|M089101", "账面:|M076088", nullptr,
                                &code),
              1);
    EXPECT_EQ(pad.tips().back(), (std::vector<std::string>{"余额", "可用:123.45", "账面:200.00", ""}));
}

namespace {

struct DialCard : CardFixture {
    void SetUp() override {
        CardFixture::SetUp();
        const struct { int slot; const char* text; } slots[] = {
            {0, "898000000000001"}, {1, "87650001"}, {2, "0007"}, {3, "000123"}, {4, "000124"}, {6, "0004"},
            {7, "1227093015"},      {8, "00"},       {9, "DIAL000000000001"},    {11, "000000012345"}};
        for (const auto& s : slots) link->dial.Store(s.slot, s.text, std::strlen(s.text));
        trade.Amount = 12345;
        link->OrderNo = "DIAL01";
        link->v_OrderNo = "ORIG1";
    }
};

}  // namespace

TEST_F(DialCard, PermissionNoticeAndRegistration) {
    link->voucher.TradeType = 11;
    ASSERT_EQ(bank->sale_dpos(), 0);
    EXPECT_EQ(std::string(link->DialTradePermit, 8), sim::BankHostSim::kPermitCode);
    EXPECT_EQ(last().type, 101);
    EXPECT_EQ(last().message.size(), 176u);
    EXPECT_EQ(last().message.substr(49, 16), "01" "0005" "0102" "000000");
    EXPECT_EQ(lastBody().substr(0, 42), "123456789012345" "898000000000001" "87650001" "0000");
    EXPECT_EQ(std::string(link->dial.slot(10), 20), std::string(15, ' ') + "ORIG1");
    EXPECT_TRUE(showed("T37 交易开始：获取许可成功"));
    link->voucher.TradeType = 14;
    ASSERT_EQ(bank->sale_dpos(), 0);
    EXPECT_EQ(lastBody().substr(38, 4), "0001");
    EXPECT_EQ(std::string(link->dial.slot(10), 20), "000000000000000ORIG1");

    sim::BankHostScript refused;
    refused.verdict = "00000002";
    refused.echoFault = true;  // the refusal is told even with a wrong merchant number
    host.script(101, refused);
    EXPECT_EQ(bank->sale_dpos(), -4);
    EXPECT_EQ(shown.back(), "T36 交易失败：系统拒绝交易");

    ASSERT_EQ(bank->NotifyDialTradeResult(), 0);
    EXPECT_EQ(last().type, 103);
    EXPECT_EQ(last().message.size(), 233u);
    EXPECT_EQ(lastBody().substr(38, 32), std::string("1227093015" "00" "DIAL000000000001\0\0\0\0", 32));

    std::memset(link->DialTradePermit, 0, sizeof link->DialTradePermit);
    EXPECT_EQ(bank->UploadQsyTrade(), 1);
    EXPECT_EQ(last().type, 105);
    EXPECT_EQ(last().message.size(), 210u);
    EXPECT_EQ(std::string(link->DialTradePermit, 8), "89800000");
    host.script(105, refused);
    EXPECT_EQ(bank->UploadQsyTrade(), -4);
    EXPECT_EQ(shown.back(), "T26 登记交易失败");

    trade.Account = u"12345678901234";
    EXPECT_EQ(bank->NotifyDialTradeResult(), -2);
    EXPECT_EQ(bank->UploadQsyTrade(), -2);
    EXPECT_EQ(bank->sale_dpos(), -4);
}

TEST_F(DialCard, ThePrintStatusIsAcknowledgedByAWholeFrame) {
    ASSERT_EQ(link->sigin(), 1);
    const std::uint8_t stale[] = {'0', '0', '0', '4', 'A', 'B', 'C', 'D'};
    trade.tcp->feed(stale, sizeof stale);  // bytes left from before never count
    const std::size_t before = host.requests().size();
    bank->UploadPrintStatus(100);
    ASSERT_EQ(host.requests().size(), before + 1);
    EXPECT_EQ(last().type, 18);
    EXPECT_EQ(last().message.size(), 146u);
    EXPECT_EQ(last().message.substr(0, 4), "0146");
    EXPECT_EQ(last().message.substr(65, 55), "123456789012345" "12345678" "00000000000000DIAL01" "000000012345");
    EXPECT_EQ(last().message.substr(134, 4), "0100");
    EXPECT_EQ(trade.tcp->received(), 0u);
    EXPECT_EQ(shown.back(), "打印状态上送成功");
    const Rows rows = logRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row("0100", "打印信息")), rows.end());

    // A MAC the terminal would not give goes as eight zeros; full encryption has none.
    sim::Script noMac;
    noMac.status = "01";
    pad.script("1009", noMac);
    bank->UploadPrintStatus(110);
    EXPECT_EQ(last().message.substr(138), "00000000");
    link->EncryptMode = 1;
    bank->UploadPrintStatus(4);
    EXPECT_EQ(last().message.size(), 138u);
    EXPECT_EQ(last().message.substr(0, 4), "0138");

    // Unanswered: three sends, then nothing said.
    shown.clear();
    sim::BankHostScript silent;
    silent.silent = true;
    host.script(18, silent);
    const std::size_t sent = host.requests().size();
    bank->UploadPrintStatus(101);
    EXPECT_EQ(host.requests().size(), sent + 3);
    EXPECT_TRUE(shown.empty());
    link->OldSaleForm = 1;
    bank->UploadPrintStatus(101);
    EXPECT_EQ(host.requests().size(), sent + 3);
}

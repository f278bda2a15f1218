// The plain bank-card messages against bankhost_sim: what goes on the wire,
// the reply checks in their order and the voucher members.
#include "card_fixture.h"
#include "platform/clock.h"

using namespace brisko;
using namespace brisko::test;

namespace {

struct PlainCard : CardFixture {
    void SetUp() override {
        CardFixture::SetUp();
        trade.Amount = 12345;
        link->OrderNo = "ORD042";
        signOnAndSwipe();
    }
    static std::string year() {
        char yy[3];
        std::snprintf(yy, sizeof yy, "%02u", unsigned(platform::LocalTimeNow().year % 100));
        return yy;
    }
};

}  // namespace

TEST_F(PlainCard, ASaleGoesWithTheTerminalsMacAndFillsTheVoucher) {
    ASSERT_EQ(bank->sale(), 0);
    const sim::BankHostRequest r = last();
    EXPECT_EQ(r.type, 19);
    EXPECT_TRUE(r.enciphered);
    EXPECT_EQ(r.macValid, true);
    EXPECT_EQ(r.pin, "480517");
    const std::string body = lastBody();
    const std::string t2 = "37" + card.track2;
    // Head, order (right-aligned, "0"), amount, track 2, no track 3, track 1 "00"
    // (postype 5 but none read), no additional field, PIN block, MAC.
    EXPECT_EQ(body.substr(0, 55), "123456789012345" "12345678" "00000000000000ORD042" "000000012345");
    EXPECT_EQ(body.substr(55, t2.size() + 8), t2 + "000" "00" "000");
    EXPECT_EQ(r.message.substr(0, 4), "0183");  // 146 + the track's 37
    EXPECT_EQ(body.size(), 183u - 65);

    EXPECT_EQ(bank->CardNumberText, "621700*********0123 ");
    EXPECT_EQ(bank->ReplyReferenceNo, "SIM000000042");
    EXPECT_EQ(bank->ReplyTraceNo, "000042");
    EXPECT_EQ(bank->ReplyTradeTime, year() + "1227120000");
    const VoucherFields& v = link->voucher;
    EXPECT_EQ(v.CardHolderName, "ZHANG/SAN" + std::string(15, ' '));
    EXPECT_EQ(v.ReplyUnionPayTerminalNo, "87654321");
    EXPECT_EQ(v.ReplyUnionPayMerchantNo, "898765432109876");
    EXPECT_EQ(v.ReplyAuthCode, "AZ0001");
    EXPECT_EQ(v.ReplyExpiry, "2512");
    EXPECT_EQ(std::string(trade.BatchNo), "000123");
    EXPECT_EQ(v.IssuerName, "SIM ISSUER BANK");
    EXPECT_EQ(v.AcquirerName, "SIM ACQUIRER BANK");
    char time[20];
    CardMessages::FormatTradeTime("261227093015", time);
    EXPECT_STREQ(time, "2026/12/27 09:30:15");
}

TEST_F(PlainCard, RepliesAreCheckedInOrder) {
    WriteTerParam(&db, "YLSignInDate", "20261227");
    const struct {
        const char* name;
        sim::BankHostScript script;
        int result;
        const char* local;
        bool signInCleared;
    } cases[] = {
        {"refused by the host", [] { sim::BankHostScript s; s.result = "051"; return s; }(), 81, "", false},
        {"another type", [] { sim::BankHostScript s; s.replyType = 23; return s; }(), -3, "消费返回码错误", false},
        {"too short", [] { sim::BankHostScript s; s.body = std::string(200, '0'); return s; }(), -3, "消费返回码错误",
         false},
        {"echoes", [] { sim::BankHostScript s; s.echoFault = true; return s; }(), -3, "返回非当前订单号", false},
        {"hang-up", [] { sim::BankHostScript s; s.fault = sim::BankHostFault::Close; return s; }(), -2, "", false},
        {"status", [] { sim::BankHostScript s; s.code = "0A0"; return s; }(), -1, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!trade.tcp->connected()) {
            ASSERT_TRUE(trade.tcp->doconnect("127.0.0.1", host.port()));
        }
        host.script(19, c.script);
        bank->LocalErrorText.clear();
        EXPECT_EQ(bank->sale(), c.result);
        EXPECT_EQ(bank->LocalErrorText, c.local);
        EXPECT_EQ(param("YLtpktak_8").empty(), c.signInCleared);
        EXPECT_EQ(param("YLSignInDate").empty(), c.signInCleared);
    }
}

TEST_F(PlainCard, LocalErrorsSendNothing) {
    const std::size_t sent = host.requests().size();
    const auto reset = [this] {
        trade.Account = u"123456789012345";
        link->OrderNo = "ORD042";
        bank->cenyue_Note.clear();
        bank->LocalErrorText.clear();
    };
    trade.Account = u"12345678901234";
    EXPECT_EQ(bank->sale(), -3);
    EXPECT_EQ(bank->LocalErrorText, "商户号不等于15位");
    reset();
    link->OrderNo = std::string(21, '1');
    EXPECT_EQ(bank->sale(), -1);
    EXPECT_TRUE(showed("T12 订单号格式异常"));
    reset();
    bank->cenyue_Note = std::u16string(1000, u'x');
    EXPECT_EQ(bank->sale(), -3);
    EXPECT_EQ(bank->LocalErrorText, "附加域数据过长");
    reset();
    // A MAC the terminal would not give: no stale MAC goes out.
    sim::Script noMac;
    noMac.status = "01";
    pad.script("1009", noMac);
    EXPECT_EQ(bank->sale(), -1);
    reset();
    const char saved = trade.Track2Data[0];
    trade.Track2Data[0] = 'x';
    EXPECT_EQ(bank->sale(), -1);
    EXPECT_TRUE(showed("T13 刷卡数据错误。"));
    trade.Track2Data[0] = saved;
    // Long tracks and a long note together pass the request block.
    link->postype = 5;
    std::memcpy(link->Track1Data, "99", 2);
    std::memset(link->Track1Data + 2, 'T', 99);
    bank->cenyue_Note = std::u16string(999, u'n');
    EXPECT_EQ(bank->sale(), -3);
    EXPECT_EQ(host.requests().size(), sent);
}

TEST_F(PlainCard, LargeAmountsAndTheOldForm) {
    link->IsLargeAmount = 1;
    link->LargeAmountBit1 = 1;
    bank->LargeAmountCode = 0x07;
    std::strcpy(bank->LargeAmountMobile, "13912345678");
    std::strcpy(bank->LargeAmountIdTail, "1234");  // bit 0 not set: not sent
    bank->cenyue_Note = u"附加";
    ASSERT_EQ(bank->sale(), 0);
    EXPECT_EQ(last().type, 24);
    const std::string t2 = "37" + card.track2;
    EXPECT_EQ(lastBody().substr(55 + t2.size(), 3 + 2 + 2 + 13 + 7),
              "000" "00" + std::string("\x07\x00", 2) + "1113912345678" "004" "附加");
    EXPECT_EQ(last().macValid, true);

    link->IsLargeAmount = 0;
    ASSERT_EQ(bank->sale_old(), 0);
    EXPECT_EQ(last().type, 12);
    EXPECT_EQ(lastBody().size(), 141u - 65 + card.track2.size());
    EXPECT_EQ(last().macValid, true);
    EXPECT_EQ(last().pin, "480517");
    EXPECT_EQ(link->voucher.CardHolderName, "");

    // The alternative amount: any order number, the reply's amount kept.
    link->voucher.AltAmountMode = 1;
    link->OrderNo = "OTHER";
    sim::BankHostScript other;
    other.echoFault = true;  // the echoed order comes back altered
    host.script(19, other);
    EXPECT_EQ(bank->sale(), 0);
    EXPECT_EQ(bank->AltAmountText, "000000012345");
}

TEST_F(PlainCard, AVoidWaitsThenChecksBothOrders) {
    link->OrderNo = "VOID0042";
    link->v_OrderNo = "ORD042";
    SetTerminalTimeScale(0.1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(bank->VoidSale(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    SetTerminalTimeScale(0.01);
    EXPECT_EQ(last().type, 22);
    EXPECT_EQ(last().macValid, true);
    EXPECT_EQ(last().pin, "480517");
    EXPECT_EQ(lastBody().substr(23, 52), "000000000000VOID0042" "00000000000000ORD042" "000000012345");
    EXPECT_EQ(lastBody().size(), 164u - 65 + card.track2.size());
    EXPECT_EQ(link->voucher.VoidOrderId, "ORD042");
    EXPECT_EQ(bank->OrigFrontTraceNo, "000041");
    EXPECT_EQ(link->voucher.ReplyAuthCode, "AZ0001");

    sim::BankHostScript echo;
    echo.echoFault = true;
    host.script(22, echo);
    EXPECT_EQ(bank->VoidSale(), -3);
    EXPECT_EQ(bank->LocalErrorText, "返回终端号错误");
    sim::BankHostScript refused;
    refused.code = "055";
    host.script(22, refused);
    EXPECT_EQ(bank->VoidSale(), -1);
    EXPECT_EQ(param("YLtpktak_8"), "");
}

TEST_F(PlainCard, QueriesAndBalances) {
    ASSERT_EQ(bank->sale(), 0);
    bank->CardNumberText.clear();
    ASSERT_EQ(bank->HostQuery(), 0);
    EXPECT_EQ(last().type, 14);
    EXPECT_EQ(last().message.substr(49, 16), "1000000000000000");
    EXPECT_EQ(lastBody(), "12345678" "123456789012345" "00000000000000ORD042");
    EXPECT_EQ(trade.ReplyType, 15);
    EXPECT_EQ(bank->CardNumberText, "621700*********0123 ");
    EXPECT_EQ(link->voucher.CardHolderName, "");

    sim::BankHostScript voided;
    voided.replyType = 21;
    host.script(14, voided);
    trade.Amount = 1;  // a void's amount is not compared
    ASSERT_EQ(bank->HostQuery(), 0);
    EXPECT_EQ(trade.ReplyType, 21);
    EXPECT_EQ(link->voucher.VoidOrderId, std::string(20, '0'));
    EXPECT_EQ(link->voucher.CardHolderName, "ZHANG/SAN" + std::string(15, ' '));

    const struct { const char* fen; const char* text; } balances[] = {
        {"000000012345", "123.45"}, {"000000000005", "0.05"}, {"000000000000", "0.00"}};
    for (const auto& b : balances) {
        sim::BankHostCardValues v;
        v.balance = b.fen;
        host.setCardValues(v);
        ASSERT_EQ(bank->BalanceQuery(), 0);
        EXPECT_EQ(link->voucher.BalanceText, b.text);
    }
    EXPECT_EQ(last().type, 16);
    EXPECT_TRUE(last().enciphered);
    EXPECT_EQ(last().macValid, true);  // over everything up to the PIN block
    EXPECT_EQ(last().pin, "480517");
    sim::BankHostScript echo;
    echo.echoFault = true;
    host.script(16, echo);
    EXPECT_EQ(bank->BalanceQuery(), -3);
    EXPECT_EQ(bank->LocalErrorText, "本地错误：返回非本机终端号");
}

TEST_F(PlainCard, TheCardDataIsWipedOnRequest) {
    std::strcpy(bank->LargeAmountHolder, "ZHANG");
    bank->WipeCardData();
    EXPECT_EQ(trade.Track2Data[0], '\0');
    EXPECT_EQ(link->PinBlock[0], 0);
    EXPECT_EQ(bank->LargeAmountHolder[0], '\0');
    EXPECT_EQ(bank->sale(), -1);  // no track: nothing goes
}

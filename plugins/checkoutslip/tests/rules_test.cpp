/*
 * Checks the payment form's rules through direct calls: host parameters, tab order, cash entry,
 * order rows, receipts, the T0 answer and the terminal hold. Most tests pass literal input and
 * compare what comes back, so they depend on nothing set up elsewhere. The parameter test works on
 * the shared store behind Params(), so it resets that store before and after. The tab tests run in
 * two steps: records are built from a count lookup, then arranged into the strip while the log
 * lines are captured.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "base/order_row_text.h"
#include "checkoutslip/cash_rules.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/page_utils.h"
#include "checkoutslip/pay_page.h"
#include "platform/event.h"
#include "checkoutslip/pay_ways.h"
#include "checkoutslip/receipt.h"
#include "base/host_context.h"
#include "hotkeys/hotkey_ext.h"

namespace {

// A map stands in for the host's settings: a missing key reads as an empty string, which leaves
// that payment way out. The key-text callback answers F? for every record.
std::vector<PayWayRecord> Records(const std::map<std::string, std::string>& counts, int limit, int entry) {
    return BuildPayWayRecords(
        [&](const char* key) {
            auto it = counts.find(key);
            return it == counts.end() ? std::string() : it->second;
        },
        limit, entry, [](int) { return std::string("F?"); });
}

// Reduces the tabs to page ids so that one assertion covers both order and length. A 0 in the list
// is a filler tab without a page.
std::vector<int> Pages(const std::vector<PayWayRecord>& tabs) {
    std::vector<int> out;
    for (const auto& t : tabs) out.push_back(t.pageId);
    return out;
}

}  // namespace

TEST(SetParam, NamesAreExactAndTheFirstMatchStores) {
    ResetParams();
    OrderInfoBlock block{};
    std::strcpy(block.orderNo, "P123");
    // The value must match in case as well as the name: "true" leaves the flag off and only "TRUE"
    // turns it on.
    StoreParam("QFTEXISTS", "true", nullptr);
    EXPECT_FALSE(Params().siblingProduct);
    StoreParam("QFTEXISTS", "TRUE", nullptr);
    EXPECT_TRUE(Params().siblingProduct);
    StoreParam("money", "9.00", nullptr);  // not a name: ignored
    StoreParam("MONEY", "12.50", nullptr);
    // The leading digits count and the rest is dropped, so "7x" is stored as 7.
    StoreParam("CHECKPOS", "7x", nullptr);
    StoreParam("LIMITIP", "0", nullptr);
    // ORDERINFO takes its value from the block in the third argument, so the text may be null
    // here.
    StoreParam("ORDERINFO", nullptr, &block);
    StoreParam("ORDER", "S1", nullptr);
    EXPECT_EQ(Params().totalAmount, "12.50");
    EXPECT_EQ(Params().checkPos, 7);
    EXPECT_EQ(Params().limitFlag, 0);
    EXPECT_STREQ(Params().orderInfo.orderNo, "P123");
    EXPECT_EQ(Params().orderNumber, "S1");
    // 55 is a marker: it must survive a call that returns false, while a call that returns true
    // overwrites it with -1.
    int code = 55;
    EXPECT_FALSE(ReadPayResult(&code));  // no form yet: nothing reported
    EXPECT_EQ(code, 55);
    Params().result.reportedPaid = true;  // a WeChat payment leaves the code
    EXPECT_TRUE(ReadPayResult(&code));
    EXPECT_EQ(code, -1);
    // The address of code merely serves as a non-null handle. Neither EVENT nor the lower-case dll
    // may end up in paymentLibrary.
    StoreHandle("EVENT", &code);
    StoreHandle("dll", &code);
    EXPECT_EQ(Params().paymentLibrary, nullptr);
    // The handles above point at a local variable and the store is shared, so its values must not
    // outlive this test.
    ResetParams();
}

TEST(PayWayTabs, SortedByCountOnlyOnAGreaterCount) {
    std::vector<std::string> lines;
    auto log = [&](const char* l) { lines.push_back(l); };
    // Counts 9 and 7 come first. The two fives then come out with WeChat before cash, although
    // cash stands earlier in the table, so a stable sort would change this result.
    auto tabs = ArrangeTabs(Records({{"CashPay", "5"}, {"BankPay", "9"}, {"WeiXinPay", "5"}, {"AliPay", "7"}}, 1, 1), log);
    EXPECT_EQ(Pages(tabs), (std::vector<int>{kPageBank, kPageAlipay, kPageWeChat, kPageCash}));
    EXPECT_EQ(tabs[0].image, 2124);
    EXPECT_EQ(tabs[1].image, 2139);
    // Exactly four ways need neither a filler nor a cut, so nothing is logged.
    EXPECT_TRUE(lines.empty());
    // Equal counts: the table order stays.
    tabs = ArrangeTabs(Records({{"CashPay", "3"}, {"BankPay", "3"}, {"VIPPay", "3"}}, 1, 1), log);
    EXPECT_EQ(Pages(tabs), (std::vector<int>{kPageBank, kPageCash, kPageMember, 0}));
    // The strip is filled up to four, and the log line gives the ways found and the fillers added,
    // here 3 and 1.
    EXPECT_EQ(lines.back(), "只有3种支付方式增加1个默认图片");
    EXPECT_EQ(tabs[3].image, kPlaceholderImage);
}

TEST(PayWayTabs, LimitFlagEntryCodeAndCuts) {
    std::vector<std::string> lines;
    auto log = [&](const char* l) { lines.push_back(l); };
    const std::map<std::string, std::string> all{{"BankPay", "1"}, {"CashPay", "2"}, {"VIPPay", "3"},
                                                 {"StoredvaluePay", "4"}, {"QSHOUYINPay", "5"},
                                                 {"WeiXinPay", "6"}, {"AliPay", "7"}};
    // Limit flag 0: only cash and the prepaid lookup (its count from either key).
    auto tabs = ArrangeTabs(Records(all, 0, 1), log);
    EXPECT_EQ(Pages(tabs), (std::vector<int>{kPageCash, kPagePrepaidLookup, 0, 0}));
    EXPECT_EQ(lines.back(), "只有2种支付方式增加2个默认图片");
    // Entry 4 never shows the prepaid lookup.
    tabs = ArrangeTabs(Records({{"CashPay", "1"}, {"StoredvalueNocardPay", "9"}}, 1, 4), log);
    EXPECT_EQ(Pages(tabs), (std::vector<int>{kPageCash, 0, 0, 0}));
    // Seven ways compete for four places: counts 7, 6 and 5 are followed by member's 3, and the
    // other three ways are cut.
    tabs = ArrangeTabs(Records(all, 1, 1), log);
    // The lookup is shown through "StoredvaluePay" but counts -1 by its own key.
    EXPECT_EQ(Pages(tabs), (std::vector<int>{kPageAlipay, kPageWeChat, kPageWallet, kPageMember}));
    EXPECT_EQ(lines.back(), "包含7种支付方式剔除其他支付方式");
    // With no way at all the result is empty, not four fillers.
    EXPECT_TRUE(ArrangeTabs(Records({}, 1, 1), log).empty());
    // Cash sits at index 1 although the way before it has no count: BuildPayWayRecords keeps unset
    // ways, and ArrangeTabs is what drops them.
    EXPECT_EQ(Records({{"CashPay", "1"}}, 1, 1)[1].label, "现金支付(F?)");
}

TEST(PayWayTabs, TotalPriceRewrittenOnlyOverTwelveDigits) {
    // A rewritten price is in cents, padded with zeros to the twelve digits it replaces: 8.00
    // becomes 000000000800, so the message keeps its length. The last four rows must come back
    // unchanged: a value with a point, thirteen digits, a message cut off after four digits, and
    // another key.
    const struct {
        const char* message;
        const char* subtotal;
        const char* out;
        bool rewritten;
    } cases[] = {
        {R"({"TotalPrice":"000000001000","x":1})", "8.00", R"({"TotalPrice":"000000000800","x":1})", true},
        {R"({"TotalPrice":"000000001000"})", "12.50", R"({"TotalPrice":"000000001250"})", true},
        {R"({"TotalPrice":"000000001000"})", "12", R"({"TotalPrice":"000000000000"})", true},
        {R"({"TotalPrice":"10.00"})", "8.00", R"({"TotalPrice":"10.00"})", false},
        {R"({"TotalPrice":"0000000010001"})", "8.00", R"({"TotalPrice":"0000000010001"})", false},
        {R"({"TotalPrice":"0000")", "8.00", R"({"TotalPrice":"0000")", false},
        {R"({"Total":"000000001000"})", "8.00", R"({"Total":"000000001000"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = RewriteTotalPrice(c.message, c.subtotal);
        EXPECT_EQ(r.message, c.out);
        EXPECT_EQ(r.rewritten, c.rewritten);
    }
}

TEST(MorePayWays, EnabledRowsAndTips) {
    auto rows = [](std::initializer_list<int> codes) {
        std::array<bool, 16> on{};
        for (int c : codes) EnablePopupCode(on, c);
        std::vector<std::string> out;
        // The flags and kMorePayWayEntries share one index, so the texts come out in table order,
        // whatever order the codes were given in.
        for (std::size_t i = 0; i < on.size(); ++i)
            if (on[i]) out.push_back(kMorePayWayEntries[i].text);
        return out;
    };
    // One code can switch on several rows: these two give four. Code 10 below gives none.
    EXPECT_EQ(rows({9, 16}), (std::vector<std::string>{"现金", "现金", "无卡支付", "微信支付"}));
    EXPECT_TRUE(rows({10}).empty());
    EXPECT_EQ(rows({5}), (std::vector<std::string>{"无卡支付"}));
    EXPECT_TRUE(rows({}).empty());
    EXPECT_EQ(PopupTip(6, 1, 0), "不能使用该方式");
    EXPECT_EQ(PopupTip(16, 1, 0), "");
    // Code 14 depends on the second argument: it is refused at 4 and accepted at 1, as the
    // ChoiceRefused checks below confirm.
    EXPECT_EQ(PopupTip(14, 4, 1), "不能使用该方式");
    EXPECT_EQ(PopupTip(12, 1, 1), "暂无权限使用");
    EXPECT_TRUE(ChoiceRefused(7, 1, 0));
    EXPECT_TRUE(ChoiceRefused(14, 4, 1));
    EXPECT_TRUE(ChoiceRefused(11, 1, 1));
    EXPECT_FALSE(ChoiceRefused(9, 1, 0));
    EXPECT_FALSE(ChoiceRefused(14, 1, 1));
}

TEST(CashRules, ReceivedFilter) {
    using A = ReceivedFilter::Action;
    // All rows run against 12.50 due. Rewrite means the typed text must be replaced, as when a
    // second point, leading zeros, a letter or a full-width digit is dropped. Change means the
    // text stands as typed, which includes "00". 500000 is still accepted, 600000 is not.
    const struct {
        const char* in;
        A action;
        const char* text;
    } cases[] = {{"", A::Clear, ""},          {"1.2.3", A::Rewrite, "1.23"}, {"0012", A::Rewrite, "12"},
                 {"00", A::Change, "00"},     {"12a", A::Rewrite, "12"},     {"600000", A::TooLarge, ""},
                 {"500000", A::Change, "500000"}, {"20", A::Change, "20"},   {"1２", A::Rewrite, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const auto r = FilterReceived(c.in, 12.50);
        EXPECT_EQ(r.action, c.action);
        // For Clear and TooLarge the empty text in the table is only a filler, so r.text is not
        // compared.
        if (c.action != A::Clear && c.action != A::TooLarge) {
            EXPECT_EQ(r.text, c.text);
        }
    }
    // Change is received minus due with two decimals: 20 - 12.50 gives 7.50, and a short payment
    // gives a negative amount.
    EXPECT_EQ(FilterReceived("20", 12.50).change, "7.50");
    EXPECT_EQ(FilterReceived("10", 12.50).change, "-2.50");
    // A shortfall of 0.0005 rounds away: the text is 0.00 without a minus sign, and CheckSettle
    // accepts the same amount below.
    EXPECT_EQ(ChangeText(12.4995, 12.50), "0.00");
    EXPECT_EQ(CheckSettle("10", 12.50), SettleCheck::NotEnough);
    EXPECT_EQ(CheckSettle("12.4995", 12.50), SettleCheck::Ok);
    EXPECT_EQ(CheckSettle("", 12.50), SettleCheck::EmptyReceived);
    // Nothing due is reported as its own case, although 1 would cover it.
    EXPECT_EQ(CheckSettle("1", 0), SettleCheck::NothingDue);
    const Json::Value v = BuildCashReport({"898", "P1", "op", 12.5});
    // The report carries the amount as text in cents: 12.5 becomes "1250".
    EXPECT_EQ(v["Amount"].asString(), "1250");
    EXPECT_EQ(v["PaymentType"].asString(), "现金");
    EXPECT_EQ(v["TransStatus"].asString(), "01");
}

TEST(OrderRules, TypesPospTextAndLoan) {
    EXPECT_TRUE(OrderTypeAllowed("N1", "1", kBankOrderTypes));
    EXPECT_FALSE(OrderTypeAllowed("N1", "3", kBankOrderTypes));
    EXPECT_FALSE(OrderTypeAllowed("Y", "1", kBankOrderTypes));
    EXPECT_FALSE(OrderTypeAllowed("", "1", kBankOrderTypes));
    for (const char* t : {"H", "M", "Z", "E"}) EXPECT_FALSE(OrderTypeAllowed(t, "1", kMemberOrderTypes)) << t;
    EXPECT_TRUE(OrderTypeAllowed("B", "1", kMemberOrderTypes));
    // The field goes right after the first opening brace, even when other text stands before it.
    // Without a brace it goes in front of the text, and a message that already has an OrderNo is
    // left as it is.
    EXPECT_EQ(InsertOrderNo(R"({"a":1})", "P9"), R"({"OrderNo":"P9","a":1})");
    EXPECT_EQ(InsertOrderNo(R"(x{"a":1})", "P9"), R"(x{"OrderNo":"P9","a":1})");
    EXPECT_EQ(InsertOrderNo("abc", "P9"), R"("OrderNo":"P9",abc)");
    EXPECT_EQ(InsertOrderNo(R"({"OrderNo":"A"})", "P9"), R"({"OrderNo":"A"})");
    // A quote or backslash in the number stays inside its string.
    EXPECT_EQ(InsertOrderNo(R"({"a":1})", R"(P"9\)"), R"({"OrderNo":"P\"9\\","a":1})");
    EXPECT_EQ(LoanAmount(99.00, 0.5), 0);
    EXPECT_EQ(LoanAmount(100.00, 0.5), 1);
}

TEST(OrderRowText, RoundTripAndRefusals) {
    clientdb::OfflineOrderHead row;
    row.OutOrderNo = "O1";
    row.amount = "12.50";
    row.OrderSrc = "C";
    const std::string text = WriteOrderRowText(row);
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.find(' '), std::string::npos);
    // A fresh row, so the values checked below can only have come from the text.
    clientdb::OfflineOrderHead back;
    ASSERT_TRUE(ReadOrderRowText(text, back));
    EXPECT_EQ(back.OutOrderNo, "O1");
    EXPECT_EQ(back.amount, "12.50");
    EXPECT_EQ(back.OrderSrc, "C");
    // Refused are text that is not JSON, an array instead of an object, a number where the amount
    // must be a string, and empty text.
    for (const char* bad : {"insert into orders values('x');", "[]", R"({"amount":12.5})", ""})
        EXPECT_FALSE(ReadOrderRowText(bad, back)) << bad;
    // An unknown field is ignored even with a number as its value. OutOrderNo, which held O1 after
    // the first read, is now empty, so callers cannot count on old fields surviving a read.
    EXPECT_TRUE(ReadOrderRowText(R"({"amount":"1","Other":5})", back));
    EXPECT_EQ(back.OutOrderNo, "");
}

TEST(PageUtils, TaggedLineHexAndKeyText) {
    // The brackets appear only with a tag. An empty tag drops them, while "(null)" is treated like
    // any other tag.
    EXPECT_EQ(FormatTaggedLine("8888", "超时"), "[8888] 超时");
    EXPECT_EQ(FormatTaggedLine("", "text"), "text");
    EXPECT_EQ(FormatTaggedLine("(null)", "t"), "[(null)] t");
    // Long text is cut at 1023 characters, which with a terminator fills 1024.
    EXPECT_EQ(FormatTaggedLine("", std::string(2000, 'x')).size(), 1023u);
    FormatTaggedLine("a", "b", nullptr);  // nothing to write into
    unsigned char one[1] = {};
    // Four digits would make two bytes, but there is room for one, so conversion stops after 0x0A.
    EXPECT_EQ(HexTextToBytesCount("0aFF", 4, one, 1), 1);
    EXPECT_EQ(one[0], 0x0A);
    unsigned char two[2] = {};
    EXPECT_EQ(HexTextToBytesCount("zz12", 4, two, 2), 0);
    // A length of 1 covers only half a byte, so no byte is produced.
    EXPECT_EQ(HexTextToBytesCount("0aFF", 1, two, 2), 0);
    CHotKeyExt key;  // no window needed for the text
    EXPECT_EQ(key.GetHotKeyText(), "");
    key.SetHotKey('A', platform::ui::HOTKEYF_CONTROL | platform::ui::HOTKEYF_SHIFT);
    EXPECT_EQ(key.GetHotKeyText(), "Ctrl+Shift+A");
    // 0x21 and 0x70 are the virtual-key codes of Page Up and F1. The extended flag adds no text of
    // its own.
    key.SetHotKey(0x21, platform::ui::HOTKEYF_EXT);
    EXPECT_EQ(key.GetHotKeyText(), "PageUp");
    key.SetHotKey(0x70, 0);
    EXPECT_EQ(key.GetHotKeyText(), "F1");
}

TEST(Receipt, CashAndCardClosingLines) {
    PlainReceipt r{"小店", "op", "P1", "2026-12-27 10:00:00", "", "35.00", true, "50.00", "15.00"};
    const std::string t = BuildPlainReceipt(r);
    EXPECT_NE(t.find("\n                 合计 RMB：35.00\n"), std::string::npos);
    EXPECT_NE(t.find("\n                 实收 RMB：50.00\n                 找零 RMB：15.00\n"), std::string::npos);
    // size() counts bytes, so the line width of 32 is measured in bytes, not characters.
    EXPECT_EQ(RightAligned32("共收 RMB：", "35.00").size(), 32u);
    r.isCash = false;
    const std::string card = BuildPlainReceipt(r);
    // On a card receipt the closing thanks follow the total directly, with no received or change
    // line between them.
    EXPECT_NE(card.find("共收 RMB：35.00\n\n\n    谢谢惠顾"), std::string::npos);
    EXPECT_EQ(card.substr(card.size() - 5), "\n\n\n\n\n");
    // An amount too wide for the line is neither cut nor padded; label and amount are simply
    // joined.
    EXPECT_EQ(RightAligned32("合计 RMB：", std::string(40, '9')), "合计 RMB：" + std::string(40, '9'));
}

TEST(T0Answer, FieldsAndShortAnswers) {
    HostContext ctx;
    // Reads as flag 1, amounts 000000012345 and 000000000100 in cents, length 005 with "hello",
    // then 01, length 003 with "tip", and the rest, 99.
    StoreT0Answer("1000000012345000000000100005hello01003tip99", ctx);
    EXPECT_TRUE(ctx.m_bT0Enabled);
    EXPECT_EQ(ctx.m_strT0Info[0], "123.45");
    EXPECT_EQ(ctx.m_strT0Info[1], "1.00");
    EXPECT_EQ(ctx.m_strT0Info[3], "005");
    EXPECT_EQ(ctx.m_strT0Info[4], "hello");
    EXPECT_EQ(ctx.m_strT0Info[2], "01");
    EXPECT_EQ(ctx.m_strT0Info[5], "003");
    EXPECT_EQ(ctx.m_strT0FeeTip, "tip");
    EXPECT_EQ(ctx.m_strT0Channel, "99");
    HostContext shortOne;
    // After the flag only nine digits remain of the twelve an amount needs, so it reads 0.00 and
    // not 0.12.
    StoreT0Answer("0000000012", shortOne);
    EXPECT_FALSE(shortOne.m_bT0Enabled);
    EXPECT_EQ(shortOne.m_strT0Info[0], "0.00");
    EXPECT_EQ(shortOne.m_strT0Info[4], "");
    HostContext longLength;  // a length that runs past the answer gives empty fields
    StoreT0Answer("1000000000100000000000100999abc", longLength);
    EXPECT_EQ(longLength.m_strT0Info[4], "");
    EXPECT_EQ(longLength.m_strT0FeeTip, "");
}

// A page's job takes the terminal only while its window stays: once the
// window goes nothing is taken, also from a host that gives no terminal event.
TEST(TerminalHold, AWindowGoingTakesNoTerminal) {
    // The event is set while the terminal is free. Manual reset keeps it set when looked at, so
    // IsSet can be checked repeatedly.
    platform::Event free(platform::Event::Reset::Manual, true);
    std::atomic<bool> going{false};
    {
        // The hold clears the event, and its destructor sets it again. The inner block ends the
        // hold before the next check.
        TerminalHold hold(&free, &going);
        EXPECT_TRUE(hold.ok());
        EXPECT_FALSE(free.IsSet());
    }
    EXPECT_TRUE(free.IsSet());  // given back
    going = true;
    // The cast gives both list elements the same type; a bare nullptr beside &free would not
    // compile here.
    for (platform::Event* e : {&free, static_cast<platform::Event*>(nullptr)}) {
        SCOPED_TRACE(e ? "free terminal" : "no terminal event");
        TerminalHold hold(e, &going);
        EXPECT_FALSE(hold.ok());
        EXPECT_TRUE(free.IsSet());
    }
}

// The bank-card trades beside the plain sale, end to end: the voucher command
// by terminal model, the alternative amount, void, reprint, trade query,
// balance, and the full-encryption forms.
#include "card_flow_fixture.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

// Adds ways to look back at what the pad was sent and printed. Pad and host keep separate records:
// pad.clear() starts the pad's afresh, while the host's requests add up over a whole test, so
// loops here clear the one and count on from the other.
struct CardTrades : CardFlow {
    static constexpr const char* kSuccess = "http://shop/r?result=success&order=ORD001";
    static constexpr const char* kFail = "http://shop/r?result=fail&order=ORD001";
    static constexpr const char* kOrderMac = "A7B3C9D1";  // the order's MAC for the full-encryption forms
    // Replaces the whole identity with a default one that differs in type only, so anything set by
    // an earlier setIdentity is gone.
    void model(const char* type) {
        sim::TestIdentity id;
        id.type = type;
        pad.setIdentity(id);
    }
    // The two conditions are checked apart: a frame of the command was seen, and some voucher
    // holds the text. Nothing ties that voucher to that frame, so clear the pad between cases or
    // an earlier print can satisfy the check.
    bool printedWith(const std::string& code, const std::string& text) const {
        if (pad.framesWith(code).empty()) return false;
        for (const auto& p : pad.printed())
            if (p.find(text) != std::string::npos) return true;
        return false;
    }
    // Searches the raw frame bytes, so the text must be in the encoding the frame carries.
    bool frameHolds(const std::string& code, const std::string& text) const {
        for (const auto& f : pad.framesWith(code))
            if (std::string(f.bytes.begin(), f.bytes.end()).find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST_F(CardTrades, TheVoucherCommandFollowsTheTerminalModel) {
    struct Case {
        const char* model;
        bool blankAcquirer;
        const char* code;   // the print command's frame
        const char* text;   // what its voucher holds
    };
    // Order field 11 carries the TPL text and field 19 the BODY text, so the printed prefix shows
    // which one was used. Model 0001 uses neither and prints the order number; 0020 takes BODY,
    // but falls back to TPL when the acquirer's values are blank.
    const Case cases[] = {
        {"0001", false, "1015", "ORD001"},  // the fixed fields
        {"0003", false, "1015", "TPL:SIM000000042"},
        {"0010", false, "1019", "TPL:"},
        {"0020", false, "1019", "BODY:"},
        {"0020", true, "1019", "TPL:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.blankAcquirer ? " blank acquirer" : ""));
        model(c.model);
        sim::BankHostCardValues v;
        // Built anew and set on each pass, so a blank acquirer never carries over into another
        // case.
        if (c.blankAcquirer) {
            // Spaces at the full width of 8 and 15 make the values blank without shortening them.
            v.ylTerm = std::string(8, ' ');
            v.ylMid = std::string(15, ' ');
        }
        host.setCardValues(v);
        EXPECT_EQ(sell({{11, "TPL:%referno%"}, {19, "BODY:%referno%"}}), kSuccess);
        EXPECT_TRUE(printedWith(c.code, c.text));
        EXPECT_EQ(pad.printed().size(), 1u);
        pad.clear();
    }
}

TEST_F(CardTrades, TheAlternativeAmountPrintsTheRepliedAmountOrNothing) {
    struct Case {
        const char* amount;
        const char* result;
        std::size_t vouchers;
    };
    // The second amount holds letters: the host has taken the sale, yet the page is told of
    // failure and no voucher comes out.
    for (const Case& c : {Case{"000000009900", kSuccess, 1}, Case{"00000099AB00", kFail, 0}}) {
        SCOPED_TRACE(c.amount);
        sim::BankHostScript s;
        s.amount = c.amount;
        host.script(19, s);
        EXPECT_EQ(run("9", {{11, "AMT:%amount%"}}), c.result);
        EXPECT_EQ(pad.printed().size(), c.vouchers);
        pad.clear();
    }
    // Both cases together, since pad.clear() leaves the host's record alone; the bad amount shows
    // only in the reply, after its request has gone out.
    EXPECT_EQ(ofType(19).size(), 2u);
    EXPECT_EQ(ofType(18).size(), 1u) << "no print status for the voucher never printed";
}

// Each case scripts the host's answer and the pad's statuses, then runs a void of the default
// order. A refusal still counts as one request; a cancelled card or a third wrong PIN ends the
// trade with none sent. Running out of paper does not change the page's success, because the host
// has already approved the void.
TEST_F(CardTrades, VoidApprovedRefusedPaperOutAndAbandoned) {
    struct Case {
        const char* name;
        const char* hostResult;
        // One entry for each use of the command, so three wrong PINs take three entries for 1007.
        std::vector<std::pair<const char*, const char*>> pad;  // command, status
        const char* page;
        std::vector<std::string> uploads;
        std::size_t voids;
        const char* status;
    };
    const Case cases[] = {
        {"approved", "000", {}, kSuccess, {"0000"}, 1, "打印成功"},
        {"refused", "051", {}, kFail, {}, 1, nullptr},
        {"paper out", "000", {{"1019", "01"}}, kSuccess, {"0004", "0010"}, 1, "T18 打印机缺纸，打印失败"},
        {"cancel at card", "000", {{"1005", "01"}}, kFail, {}, 0, "T06 用户取消刷卡，停止交易"},
        {"PIN thrice", "000", {{"1007", "02"}, {"1007", "02"}, {"1007", "02"}}, kFail, {}, 0,
         "T10 密码无效交易失败 "},
    };
    // Totals up to the previous case. The void requests go 1, 2, 3 and then stay at 3 for the two
    // cases that send nothing.
    std::size_t before = 0, uploadsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::BankHostScript s;
        s.result = c.hostResult;
        host.script(22, s);
        for (const auto& [code, status] : c.pad) pad.script(code, Status(status));
        EXPECT_EQ(run("1"), c.page);
        const auto voids = ofType(22);
        // Must stop the test on a mismatch: voids.back() below needs a request, and it has to be
        // this case's own.
        ASSERT_EQ(voids.size(), before + c.voids);
        if (c.voids) {
            EXPECT_EQ(voids.back().macValid, true);
            EXPECT_EQ(voids.back().pin, card.pin);
        }
        const auto uploads = printStatuses();
        // Compares only the uploads this case added: after the approved and refused cases one is
        // on record, so the paper-out case is read from index 1.
        EXPECT_EQ(std::vector<std::string>(uploads.begin() + long(uploadsBefore), uploads.end()), c.uploads);
        if (c.status) {
            EXPECT_TRUE(shown(c.status)) << c.status;
        }
        before = voids.size();
        uploadsBefore = uploads.size();
        pad.clear();
    }
    bool codeShown = false;
    // Only the start of the row is compared, so the rest of the message is free. The refused case
    // sets the script's result to 051 and leaves its code alone, hence the 000 here.
    for (const auto& r : rows()) codeShown = codeShown || r.first.rfind("000 SIMULATED HOST", 0) == 0;
    EXPECT_TRUE(codeShown) << "the refusal's code and message";
    EXPECT_TRUE(HasRow(rows(), "银行卡非全加密消费撤销", "信息"));
}

TEST_F(CardTrades, ReprintAfterTwoPaperOutsUploadsTheReprintCodes) {
    ASSERT_EQ(sell(), kSuccess);
    // Scripted after the sale, so that the sale's own voucher cannot use up the paper-out answers.
    for (int i = 0; i < 2; ++i) pad.script("1019", Status("01"));
    EXPECT_EQ(run("2", {{11, "REPRINT:%referno%"}}), kSuccess);
    // One query serves all three print attempts; a retry does not ask the host again.
    EXPECT_EQ(ofType(14).size(), 1u);
    // The first status is the sale's. The reprint then adds 0110 for each of the two paper-outs
    // and 0100 for the print that worked.
    EXPECT_EQ(printStatuses(), (std::vector<std::string>{"0000", "0110", "0110", "0100"}));
    EXPECT_TRUE(printedWith("1019", "REPRINT:SIM000000042"));
    EXPECT_TRUE(shown("交易成功,正在打印"));
}

TEST_F(CardTrades, TradeQueryReportsTheOrdersStateWithoutPrinting) {
    ASSERT_EQ(sell(), kSuccess);
    // Drops the sale's voucher, so that an empty printed() speaks of the query alone.
    pad.clear();
    EXPECT_EQ(run("3"), kSuccess);
    EXPECT_TRUE(pad.printed().empty());
    EXPECT_TRUE(shown("交易成功"));
    sim::BankHostScript refused;
    refused.result = "051";
    host.script(14, refused);
    EXPECT_EQ(run("3"), kFail);
    EXPECT_EQ(ofType(14).size(), 2u);
    // The one status is the sale's, from before both queries.
    EXPECT_EQ(printStatuses().size(), 1u) << "queries upload no print status";
}

TEST_F(CardTrades, PlainBalanceShowsOnTheTerminalAndThePageGetsFailure) {
    EXPECT_EQ(run("5"), kFail);
    const auto asked = ofType(16);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].pin, card.pin);
    EXPECT_TRUE(shown("交易成功，请查看机具显示余额"));
    EXPECT_TRUE(frameHolds("1013", "余额"));
    EXPECT_TRUE(frameHolds("1013", "123.45"));
}

TEST_F(CardTrades, FullEncryptionTradesPrintTheHostsValues) {
    // Has to come before the first trade, whose sign-on brings the keys.
    fullEncryption();
    struct Case {
        const char* type;
        int request;
        const char* body;     // the voucher text, in placeholders
        const char* printed;  // filled by the terminal from the reply cipher
    };
    const Case cases[] = {
        {"0", 112, "%orderid%;%ylterm%;%issuer%", "ORD001;87654321;SIM ISSUER BANK"},
        {"1", 118, "%cardno%;%authorization%", ";AZ0001"},
        {"2", 114, "%orderid%;%batch%", "ORD001;000123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(run(c.type, {{19, c.body}, {21, kOrderMac}}), kSuccess);
        ASSERT_EQ(ofType(c.request).size(), 1u);
        EXPECT_FALSE(pad.framesWith("1113").empty());
        EXPECT_TRUE(printedWith("1113", c.printed));
        pad.clear();
    }
    EXPECT_FALSE(ofType(10).empty()) << "the day's sign-on gave the full-encryption keys";
    // The plain sale, void and query requests must not appear beside their full-encryption forms
    // 112, 118 and 114.
    EXPECT_TRUE(ofType(19).empty() && ofType(22).empty() && ofType(14).empty());
    EXPECT_EQ(printStatuses(), (std::vector<std::string>{"0000", "0000", "0100"}));
    // 134 characters and then the four of the status, so the part printStatuses() cuts out is the
    // end of the message.
    for (const auto& r : ofType(18)) EXPECT_EQ(r.message.size(), 138u);
    EXPECT_TRUE(HasRow(rows(), "银行卡全加密消费打印成功", "信息"));
    EXPECT_TRUE(HasRow(rows(), "全加密打印成功", "错误"));
}

TEST_F(CardTrades, FullEncryptionRefusalsAndLargeAmount) {
    fullEncryption();
    sim::BankHostScript refused;
    // Sets the code, where the plain trades' refusals set the result.
    refused.code = "051";
    host.script(112, refused);
    host.script(114, refused);
    for (const char* type : {"0", "2"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(run(type, {{21, kOrderMac}}), kFail);
        EXPECT_TRUE(pad.framesWith("1113").empty());
    }
    EXPECT_TRUE(printStatuses().empty());
    EXPECT_TRUE(HasRow(rows(), "全加密订单查询交易失败", "错误"));

    sim::TestIdentity id;
    id.long1304 = true;
    id.apFte = {0x00, 0x83};  // large amounts allowed in full encryption
    pad.setIdentity(id);
    pad.setTypedInput("13912345678");
    // The refusal scripted for 112 is still in place; this sale succeeds because it goes out as
    // request 120.
    EXPECT_EQ(run("0", {{21, kOrderMac}, {25, "2"}}), kSuccess);
    EXPECT_EQ(pad.framesWith("1121").size(), 1u) << "only the mobile number is asked";
    const auto large = ofType(120);
    ASSERT_EQ(large.size(), 1u);
    EXPECT_NE(large[0].packet.find("13912345678"), std::string::npos) << "the terminal filled |Z1xxx";
}

TEST_F(CardTrades, FullEncryptionBalanceShowsTheEncipheredAmounts) {
    fullEncryption();
    sim::BankHostCardValues v;
    // Amounts are in hundredths: 000000008800 is shown as 88.00 and 000000010050 as 100.50. The
    // two differ so that swapped lines would be noticed.
    v.balance = "000000008800";
    v.ledger = "000000010050";
    host.setCardValues(v);
    EXPECT_EQ(run("5", {{21, kOrderMac}}), kFail);
    ASSERT_EQ(ofType(116).size(), 1u);
    ASSERT_FALSE(pad.tips().empty());
    EXPECT_EQ(pad.tips().back(), (std::vector<std::string>{"可用:88.00", "账面:100.50", "", ""}));
    EXPECT_TRUE(shown("查询成功，请查看机具"));

    // The page gets the same failure as for a good balance, so only the status text tells the two
    // runs apart.
    pad.script("1115", Status("06"));
    EXPECT_EQ(run("5", {{21, kOrderMac}}), kFail);
    EXPECT_TRUE(shown("T15 报文校验出错"));
}

TEST_F(CardTrades, CloseDuringThePaperOutPauseEndsAtOnce) {
    scale("1");  // the 15 s pause at its own length
    // Enough paper-out answers that a retry would fail too and upload a further status.
    for (int i = 0; i < 3; ++i) pad.script("1019", Status("01"));
    const auto took = closeWhen(
        order({{3, "0"}}), [&] { return !ofType(18).empty() && shown("T18 打印机缺纸，打印失败"); }, 60s);
    EXPECT_LT(took, 2s);
    // A single upload shows that no second print was tried once the control was closing.
    EXPECT_EQ(printStatuses(), std::vector<std::string>{"0010"});
}

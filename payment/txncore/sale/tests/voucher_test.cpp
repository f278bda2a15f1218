#include "sale/voucher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "fake_host.h"
#include "testkit/temp_dir.h"

using namespace txncore;
using namespace txncore::sale;

namespace {

std::optional<std::string> Table(const std::string& name) {
    if (name == "amount") return std::string("0.05");
    if (name == "card") return std::string("6222**1234");
    return std::nullopt;
}

}  // namespace

TEST(ExpandTemplate, Grammar) {
    const std::string long63(63, 'a'), long64(64, 'a');
    const struct {
        std::string in, out;
    } cases[] = {
        {"金额:%amount%", "金额:0.05"},
        {"a\\nb", "a\nb"},
        {"a\\tb", "a\\tb"},
        {"%%amount%", "%0.05"},
        {"100%%", "100%"},
        {"x%unknown%y", "xy"},
        {"x%amount", "x"},
        {"%" + long63 + "%z", "z"},
        {"%" + long64 + "%z", "a"},  // 63 dropped, then 'a'; "%z" is never closed
        {"%s%d%n", "d"},             // never a format: unknown names vanish
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ExpandTemplate(c.in, Table), c.out);
    }
}

TEST(ExpandTemplate, StaysBelowTheVoucherCap) {
    std::string t;
    for (int i = 0; i < 3000; ++i) t += "%amount%";
    const std::string out = ExpandTemplate(t, Table);
    EXPECT_LT(out.size(), kVoucherCap);
    EXPECT_GT(out.size(), kVoucherCap - 5);
    EXPECT_LT(ExpandTemplate(std::string(20000, 'x'), Table).size(), kVoucherCap);
}

TEST(Voucher, TradeTimeAndMasking) {
    char out[20];
    FormatTradeTime("151010123456", out);
    EXPECT_STREQ(out, "2015/10/10 12:34:56");
    EXPECT_EQ(MaskCardNo("6222021234567890123"), "622202*********0123");
    EXPECT_EQ(MaskCardNo("  6222021234567890"), "  622202******7890");
    EXPECT_EQ(MaskCardNo("1234567890"), "1234567890");
}

TEST(Voucher, PlainRoadChoosesComposerAndPrinterByTerminalType) {
    saletest::FakeHost host;
    const struct {
        const char* type;
        bool body, tail;
        const char* expect;
        const char* call;
    } cases[] = {
        {"0003", true, true, "T 622202*********0123 0.05", "print"},
        {"0015", true, true, "B 622202*********0123\nTAIL", "eprint"},
        {"0015", true, false, "H\nT 622202*********0123 0.05\nF", "eprint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        saletest::ResetPad();
        TxnOrderRecord order;
        order.amount = 5;
        order.printTemplate = "T %cardno% %amount%";
        order.ticketHeader = "H";
        order.ticketFooter = "F";
        order.printBody = c.body ? "B %cardno%" : "";
        order.printTail = c.tail ? "TAIL" : "";
        order.printMode = 10000;
        TermIdentityEx id{};
        std::memcpy(id.terminalType, c.type, 4);
        SaleContext ctx;
        CopyFixed(ctx.cupCardNo, "6222021234567890123");
        EXPECT_EQ(PrintVoucherOnTerminal(host, order, id, ctx), 1);
        ASSERT_EQ(saletest::Pad().printed.size(), 1u);
        EXPECT_EQ(saletest::Pad().printed[0], c.expect);
        EXPECT_EQ(saletest::Pad().calls.back(), c.call);
        EXPECT_EQ(ctx.printState, 0);
        EXPECT_EQ(ReadFixed(ctx.cupCardNo), "622202*********0123");  // the caller sees it masked
    }
}

TEST(Voucher, PrintStatesOfThePlainRoad) {
    saletest::FakeHost host;
    const struct {
        int answer;
        std::uint32_t type;
        int state;
    } cases[] = {{1, 0, 0},  {0, 0, 1},    {-1, 0, 10}, {-2, 0, 2},
                 {-3, 0, 3}, {-1, 2, 110}, {7, 0, 42},  {1, 12, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        saletest::ResetPad();
        saletest::Pad().printResult = c.answer;
        TxnOrderRecord order;
        order.transType = c.type;
        TermIdentityEx id{};
        std::memcpy(id.terminalType, "0001", 4);
        SaleContext ctx;
        ctx.printState = 42;
        EXPECT_EQ(PrintVoucherOnTerminal(host, order, id, ctx), 1);
        EXPECT_EQ(ctx.printState, c.state);
    }
}

TEST(Voucher, TicketGoesRawToThePrinterWithTheDrawerKick) {
    testkit::TempDir dir;
    const std::string file = (dir.path() / "ticket.raw").string();
    testkit::ScopedEnv env("SUITE_PRINTER", file.c_str());
    EXPECT_EQ(PrintTicketOnDefaultPrinter(nullptr), -99);
    EXPECT_EQ(PrintTicketOnDefaultPrinter("小票\n"), 0);
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), std::string("小票\n") + std::string("\x1B\x70\x00\x05\xFF", 5));
}

TEST(Voucher, EncryptedRoadPlacesReplacementCodesByType) {
    saletest::FakeHost host;
    const struct {
        std::uint32_t type;
        const char* body;
        const char* expect;
    } cases[] = {
        {0, "%cardno%|%voidorderid%|%amount%", "|C056075|||M044055"},
        {1, "%cardno%|%voidorderid%|%amount%", "|C076095||C048063||M064075"},
        {2, "%terminalid%%authno%", "|C016023|C130135"},
        {4, "%cardno% %amount% %unknown%", "%cardno% %amount% "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        saletest::ResetPad();
        TxnOrderRecord order;
        order.transType = c.type;
        order.printBody = c.body;
        TermIdentityEx id{};
        SaleContext ctx;
        EXPECT_EQ(PrintEncryptedVoucher(host, order, id, ctx), 1);
        ASSERT_EQ(saletest::Pad().printed.size(), 1u);
        EXPECT_EQ(saletest::Pad().printed[0], c.expect);
        EXPECT_EQ(ctx.printState, 0);
    }
}

TEST(Voucher, EncryptedRoadAnswers) {
    saletest::FakeHost host;
    const struct {
        int answer;
        int state;
        const char* text;
    } cases[] = {{0, 1, "T19 打印失败"},
                 {-1, 10, "T18 打印机缺纸，打印失败"},
                 {-2, 2, "T19 打印机故障，打印失败"},
                 {-3, 3, "T20 取消打印，打印失败"},
                 {-4, 1, "T48 替换码出错"},
                 {99, 1, "账户内余额不足"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        saletest::ResetPad();
        saletest::Pad().printResult = c.answer;
        TxnOrderRecord order;
        TermIdentityEx id{};
        SaleContext ctx;
        EXPECT_EQ(PrintEncryptedVoucher(host, order, id, ctx), c.answer);
        EXPECT_EQ(ctx.printState, c.state);
        EXPECT_EQ(ctx.ErrorText, c.text);
    }
}

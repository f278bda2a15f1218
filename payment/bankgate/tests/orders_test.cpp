/*
 * Checks how orders are built and how their answers are read, from single price strings up to the
 * whole goods-then-order exchange with a simulated front end. The fixture fixes the clock, the
 * sale record and the message boxes, so requests can be compared byte for byte and boxes counted.
 * CreateQrOrder asks for goods with 0001, orders the first item with 1001 and cuts the order
 * number and addon from the answer; each step that fails has its own negative code.
 */
#include <gtest/gtest.h>

#include "bankgate/frame.h"
#include "bankgate/orders.h"
#include "base/local_time.h"
#include "platform/ui/msgbox.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

namespace {

// The expected text follows from the fixture: the fixed clock gives DataTime, SerialNo 090507 and
// OrderTime, and the sale record gives CYMerchNo and OrderCreator. Keys stand in byte order, upper
// case before lower, and the closing newline is part of the comparison.
const char* kRequest1001 =
    "{\"AppHead\":{\"DataTime\":\"2024-01-31 09:05:07\",\"HardVer\":\"V1.0.0\",\"SerialNo\":\"090507\",\"SoftVer\":"
    "\"V1.0.20\",\"TransType\":\"1001\"},\"GoodsData\":{\"Goods1\":{\"DisCountPrice\":\"000000001250\",\"GoodsName\":"
    "\"\",\"GoodsPrice\":\"000000001250\",\"MemberPrice\":\"000000000000\",\"Num\":\"1\",\"OutGoodsID\":\"G1\","
    "\"Price\":\"000000001250\",\"Remark\":\"null\"},\"GoodsKinds\":\"1\",\"MarketPrice\":\"000000001250\","
    "\"TotalNum\":\"1\",\"TotalPrice\":\"000000001250\"},\"ThirdData\":\"\",\"TransData\":{\"BuyContactWay\":"
    "\"null\",\"BuyerName\":\"null\",\"CYInstNo\":\"00000000\",\"CYMerchNo\":\"123456789012345\",\"CYVoidOrder\":"
    "\"null\",\"Carriage\":\"null\",\"Currency\":\"156\",\"DetailAddr2\":\"null\",\"E_mail\":\"null\",\"Email\":"
    "\"null\",\"FixedPhone2\":\"null\",\"IndentRemark\":\"null\",\"InvoiceInfo\":\"null\",\"OrderCreator\":\"op1\","
    "\"OrderDate\":\"2024-01-31\",\"OrderSrc\":\"C\",\"OrderTime\":\"09:05:07\",\"OrderType\":\"N\",\"OutOrderNo\":"
    "\"\",\"Postcode\":\"null\",\"Postcode2\":\"null\",\"RecvMan\":\"null\",\"RecvManAddr\":\"null\","
    "\"RecvManContactWay\":\"null\",\"Telephone\":\"null\"}}\n";

// Carries the same totals as the request, but the item sits under good1 with its number in both
// GoodsNo and OutGoodsID, and no newline ends the text.
const char* kThird1001 =
    "{\"AddonDomain\":\"\",\"GoodsKinds\":\"1\",\"MarketPrice\":\"000000001250\",\"OrderOperator\":\"op1\","
    "\"OrderSrc\":\"C\",\"OrderType\":\"N\",\"TotalNum\":\"1\",\"TotalPrice\":\"000000001250\",\"good1\":{"
    "\"DisCountPrice\":\"000000001250\",\"GoodsName\":\"\",\"GoodsNo\":\"G1\",\"GoodsPrice\":\"000000001250\","
    "\"MemberPrice\":\"000000000000\",\"Num\":\"1\",\"OutGoodsID\":\"G1\",\"Price\":\"000000001250\",\"Remark\":"
    "\"null\"}}";

class Orders : public ::testing::Test {
protected:
    void SetUp() override {
        SetLocalClock([] { return LocalTime{2024, 1, 31, 9, 5, 7, 0}; });
        // CurrentSale and App hand out shared objects that outlive a test, so both are reset here;
        // otherwise one test's values would reach the next.
        HostContext& s = bankgate::CurrentSale();
        s = HostContext{};
        s.m_strMerchNo = "123456789012345";
        s.m_strUserId = "op1";
        s.m_strUrl = fe_.url();
        s.m_strDownUrl = fe_.url();
        bankgate::App() = bankgate::CbankgateApp{};
        // Answers each box with 1 at once and keeps its text. The hook captures this, so TearDown
        // must put the old one back before the fixture is destroyed.
        oldHook_ = platform::ui::SetMessageBoxHook([this](const platform::ui::MessageBoxCall& c) {
            boxes_.push_back(c.text);
            return 1;
        });
    }
    void TearDown() override {
        platform::ui::SetMessageBoxHook(oldHook_);
        SetLocalClock({});
    }
    testkit::ProgramDirFixture program_;
    sim::FrontEndServer fe_;
    std::vector<std::string> boxes_;
    platform::ui::MessageBoxHook oldHook_;
};

TEST_F(Orders, TheOrderRequestByteForByte) {
    std::vector<bankgate::GoodsLine> goods(1);
    // 1250 / 100.0 is 12.5, which the request shows in fen as 000000001250.
    bankgate::BuildGoodsLine(goods[0], "G1", "名字", 1250 / 100.0);
    std::string request, third;
    bankgate::OutFastOrderInfo info{};
    ASSERT_EQ(bankgate::BuildOrderRequest(goods, bankgate::CurrentSale(), "N", request, third, info), 0);
    EXPECT_EQ(request, kRequest1001);
    EXPECT_EQ(third, kThird1001);
    EXPECT_STREQ(info.TotalPrice, "000000001250");
    EXPECT_STREQ(info.GoodsKinds, "1");
    EXPECT_STREQ(info.goods[0].OutGoodsID, "G1");
    EXPECT_STREQ(info.OrderNo, "");

    std::vector<bankgate::GoodsLine> none;
    // An order without goods lines is refused with -1.
    EXPECT_EQ(bankgate::BuildOrderRequest(none, bankgate::CurrentSale(), "N", request, third, info), -1);
}

TEST_F(Orders, PricesInFenAndLinesWithoutAPrice) {
    EXPECT_EQ(bankgate::AmountToCents12("12.50"), "000000001250");
    EXPECT_EQ(bankgate::AmountToCents12("0.01"), "000000000001");
    EXPECT_EQ(bankgate::AmountToCents12(""), "000000000000");
    // Without a decimal point the digits are taken as fen already: "77" gives 77, not 7700, while
    // "12.50" gives 1250.
    EXPECT_EQ(bankgate::AmountToCents12("77"), "000000000077");
    bankgate::GoodsLine cheap{};
    bankgate::BuildGoodsLine(cheap, "G2", "名", 0.001);
    EXPECT_EQ(cheap[1], "G2");
    EXPECT_EQ(cheap[2], "名");
    // 0.001 is less than one fen, so the price field stays empty while number and name are filled
    // in.
    EXPECT_EQ(cheap[5], "");
    std::vector<bankgate::GoodsLine> goods{cheap};
    std::string request, third;
    bankgate::OutFastOrderInfo info{};
    // A line without a price does not fail the order: it is sent with an empty Num and adds
    // nothing to TotalNum or TotalPrice.
    ASSERT_EQ(bankgate::BuildOrderRequest(goods, bankgate::CurrentSale(), "N", request, third, info), 0);
    EXPECT_NE(request.find("\"Num\":\"\""), std::string::npos);
    EXPECT_NE(request.find("\"TotalNum\":\"0\""), std::string::npos);
    EXPECT_NE(request.find("\"TotalPrice\":\"000000000000\""), std::string::npos);
}

TEST_F(Orders, SaleAddonDomainIsSigned) {
    const std::string addon = bankgate::BuildSaleAddonDomain();
    EXPECT_EQ(addon.size(), 59u);
    // The 27 bytes count two for each Chinese character: 4 + 4 + 1 + 15 + 1 + 2. The 32 bytes left
    // of the 59 must be upper-case hex digits.
    EXPECT_EQ(addon.substr(0, 27), "N+1+消费+123456789012345+##");
    EXPECT_EQ(addon.find_first_not_of("0123456789ABCDEF", 27), std::string::npos);
}

TEST_F(Orders, QrOrderFromTheFirstGoodsItem) {
    fe_.script("0001", sim::Reply{"{\"RetCode\":\"00\",\"GoodsList0\":{\"GoodsID\":\"G7\",\"GoodsName\":\"茶\"},"
                                  "\"GoodsList1\":{\"GoodsID\":\"G8\"}}"});
    std::string pieces;
    // Piece 3 is empty on purpose. Seventeen separators put ADDON at index 17, the 18th piece; a
    // splitter that skipped empty pieces would take "tail" instead.
    for (int i = 0; i < 17; ++i) pieces += (i == 3 ? "" : "p") + std::string("|");
    fe_.script("1001", sim::Reply{"{\"RetCode\":\"00\",\"CYOrderNo\":\"Q123\",\"PrintData\":\"" + pieces +
                                  "ADDON|tail\"}"});
    std::string orderNo, addon;
    ASSERT_EQ(bankgate::CreateQrOrder("000000012345", orderNo, addon), 0);
    EXPECT_EQ(orderNo, "Q123");
    EXPECT_EQ(addon, "ADDON");
    const auto order = fe_.waitForTransType("1001", std::chrono::milliseconds(2000));
    ASSERT_TRUE(order);
    EXPECT_NE(order->body.find("\"OutGoodsID\":\"G7\""), std::string::npos);
    EXPECT_NE(order->body.find("\"Price\":\"000000012345\""), std::string::npos);
    const auto goods = fe_.waitForTransType("0001", std::chrono::milliseconds(2000));
    ASSERT_TRUE(goods);
    // The goods request carries fifteen zeros here, not the merchant number of the sale record.
    EXPECT_NE(goods->body.find("\"CYMerchID\":\"000000000000000\""), std::string::npos);
}

TEST_F(Orders, QrOrderFailureCodes) {
    const std::string goodsOk = "{\"RetCode\":\"00\",\"GoodsList0\":{\"GoodsID\":\"G7\",\"GoodsName\":\"茶\"}}";
    // goods and order are the scripted answers to 0001 and 1001, code is the expected result and
    // boxes the number of message boxes shown. Only the unreadable goods answer brings up a box;
    // the order failures are told by code alone.
    struct Case {
        std::string goods, order;
        int code;
        std::size_t boxes;
    } cases[] = {
        {"{\"RetCode\":\"01\",\"RetMessage\":\"无\"}", "", -1, 0},
        {"not json", "", -1, 1},
        {goodsOk, "", -2, 0},
        {goodsOk, "{bad", -3, 0},
        {goodsOk, "{\"RetCode\":\"000\",\"RetMessage\":\"拒绝\"}", -4, 0},
        {goodsOk, "{\"RetCode\":\"0\"}", -4, 0},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        fe_.clearScripts();
        fe_.script("0001", sim::Reply{c.goods});
        fe_.script("1001", sim::Reply{c.order});
        // Preset so that a failed call which wrote to its order number would show.
        std::string orderNo = "kept", addon = "kept";
        EXPECT_EQ(bankgate::CreateQrOrder("000000000100", orderNo, addon), c.code) << c.goods << c.order;
        EXPECT_EQ(orderNo, "kept");
        EXPECT_EQ(boxes_.size(), c.boxes);
    }
    // No front end at all: the network box and -1.
    boxes_.clear();
    // Changing the download address alone makes the call fail with -1, the code of the goods step,
    // although m_strUrl still points at the running front end.
    bankgate::CurrentSale().m_strDownUrl = "http://127.0.0.1:1/";
    std::string n, a;
    EXPECT_EQ(bankgate::CreateQrOrder("000000000100", n, a), -1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "连接失败,请检查本地网络或者稍候再试!");
}

TEST_F(Orders, CallersOrderReply) {
    std::string n = "kept", a = "kept";
    EXPECT_EQ(bankgate::ReadOrderReply(nullptr, n, a), -1);
    EXPECT_EQ(bankgate::ReadOrderReply("", n, a), -1);
    EXPECT_EQ(bankgate::ReadOrderReply("{x", n, a), -3);
    // A refused but readable answer still returns 0, so the code alone does not tell the caller
    // that an order was made; the addon stays as it was.
    EXPECT_EQ(bankgate::ReadOrderReply("{\"RetCode\":\"01\",\"PrintData\":\"a\"}", n, a), 0);
    EXPECT_EQ(a, "kept");
    // With RetCode 00 both outputs are written, so the addon changes from "kept" to empty.
    EXPECT_EQ(bankgate::ReadOrderReply("{\"RetCode\":\"00\",\"CYOrderNo\":\"X\",\"PrintData\":\"a|b\"}", n, a), 0);
    EXPECT_EQ(n, "X");
    EXPECT_EQ(a, "");  // fewer than 18 pieces
}

}  // namespace

#include "passthrough/offline_order.h"

#include <gtest/gtest.h>

namespace {

using namespace txncore::posp;

TEST(OfflineOrder, ExamplesAndBase36Edges) {
    std::string n;
    ASSERT_EQ(MakeOfflineOrderNumber("", {2016, 1, 0, 31, 23, 59, 59, 0}, n), 0);
    EXPECT_EQ(n, "Z00000061VN1N1N0");
    ASSERT_EQ(MakeOfflineOrderNumber("12345678", {2015, 10, 0, 10, 14, 5, 9, 0}, n), 0);
    EXPECT_EQ(n.substr(7, 8), "5AAE0509");
    EXPECT_EQ(n.substr(0, 7), "Z07CLZI");  // 12345678 in base 36
    ASSERT_EQ(MakeOfflineOrderNumber("99999999", {2019, 11, 0, 1, 0, 0, 0, 0}, n), 0);
    EXPECT_EQ(n, "Z1NJCHR9B1000000");
    EXPECT_EQ(n.size(), 16u);
    ASSERT_EQ(MakeOfflineOrderNumber("00000000", {2020, 12, 0, 9, 9, 35, 36, 0}, n), 0);
    EXPECT_EQ(n, "Z0000000C990Z100");

    struct Case {
        const char* stored;
        const char* part;
    } terminals[] = {{"1234567", "000000"},  {"123456789", "000000"}, {"", "000000"},
                     {"1234A678", "0000YA"}, {"A2345678", "000000"},  {"00000035", "00000Z"}};
    for (const auto& c : terminals) {
        ASSERT_EQ(MakeOfflineOrderNumber(c.stored, {2016, 1, 0, 1, 0, 0, 0, 0}, n), 0);
        EXPECT_EQ(n.substr(1, 6), c.part) << c.stored;
    }
}

TEST(OfflineOrder, PartsThatDoNotFitFailWithTheirCodes) {
    std::string n = "untouched";
    EXPECT_EQ(MakeOfflineOrderNumber("", {2016, 36, 0, 1, 0, 0, 0, 0}, n), -3);
    EXPECT_EQ(MakeOfflineOrderNumber("", {2016, 1, 0, 36, 0, 0, 0, 0}, n), -4);
    EXPECT_EQ(MakeOfflineOrderNumber("", {2016, 1, 0, 1, 36, 0, 0, 0}, n), -5);
    EXPECT_EQ(MakeOfflineOrderNumber("", {2016, 1, 0, 1, 0, 1296, 0, 0}, n), -6);
    EXPECT_EQ(MakeOfflineOrderNumber("", {2016, 1, 0, 1, 0, 0, 1296, 0}, n), -7);
    EXPECT_EQ(n, "untouched");
    std::string b;
    EXPECT_TRUE(Base36(0, 1, b));
    EXPECT_EQ(b, "0");
    EXPECT_FALSE(Base36(36, 1, b));
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mainwnd/snap_rules.h"
#include "testkit/temp_dir.h"

TEST(SnapRules, AmountCleanUp) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"￥1,234.5\n", "1234.50"}, {"12", "12.00"},     {"12.3", "12.30"},   {"12.34", "12.34"},
        {"S0.O", "0.00"},           {"5O.S", "50.50"},   {"abc", ".00"},      {"", ".00"},
        {"1 2.3 4\n\n", "12.34"},   {"￥ 1z.b", "12.60"}, {"1Bq.iI", "189.11"}, {"Bq.1", "1.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CleanAmount(c.in), c.out);
    }
}

TEST(SnapRules, SerialDropsLineEndsAndKeepsTwenty) {
    EXPECT_EQ(CleanSerial("NO20261227\n\f"), "NO20261227");
    EXPECT_EQ(CleanSerial("A"), "A");  // short texts lose nothing
    EXPECT_EQ(CleanSerial(""), "");
    EXPECT_EQ(CleanSerial("1234567890123456789012345\n"), "12345678901234567890");
}

TEST(SnapRules, DialogPlacement) {
    SnapSettings s;
    const struct {
        int top, leftpos, toppos, x, y;
    } cases[] = {
        {700, 0, 0, 741, 301}, {100, 0, 0, 741, 130}, {300, 0, 0, 741, 330},
        {900, 0, 0, 741, 501}, {1060, 0, 0, 741, 661}, {10, 50, 60, 50, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        s.amount.top = c.top;
        s.leftpos = c.leftpos;
        s.toppos = c.toppos;
        const DialogPlace p = PlacePayDialog(s, 1920, 1080);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    s = {};
    s.amount.top = 350;  // lower half of 600, too high for the dialog above it: y 0
    EXPECT_EQ(PlacePayDialog(s, 800, 600).y, 0);
}

TEST(SnapRules, SettingsFromSnapreaderXml) {
    testkit::TempDir dir("snap");
    std::ofstream(dir.path() / "snapreader.xml")
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n<cxscreen>1920</cxscreen>\n<cyscreen>1080</cyscreen>\n"
           "<left>10</left>\n<top>-5</top>\n<right>210</right>\n<bottom>50</bottom>\n<vk>70001</vk>\n<sk>3</sk>\n"
           "</Info>\n";
    const SnapSettings s = ReadSnapSettings(dir.path().string() + "/");
    EXPECT_EQ(s.cxscreen, 1920);
    EXPECT_EQ(s.amount.left, 10);
    EXPECT_EQ(s.amount.top, 0);  // negatives read as 0
    EXPECT_EQ(s.amount.right, 210);
    EXPECT_EQ(s.vk, 70001 & 0xFFFF);
    EXPECT_EQ(s.sk, 3);
    EXPECT_TRUE(s.serial.Empty());
    EXPECT_EQ(s.leftpos, 0);
}

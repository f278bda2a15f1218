// The two list files read into their flattened texts, and the texts split
// back into tips and advertisement entries.

#include <gtest/gtest.h>

#include "homepanel/list_readers.h"
#include "testkit/temp_dir.h"

namespace {

struct HomePanelListFiles : ::testing::Test {
    testkit::TempDir dir{"homepanel"};
    std::string Write(const std::string& body) { return dir.write("list.xml", body).string(); }
};

TEST_F(HomePanelListFiles, TipsInDocumentOrderWithTheirTextInGbk) {
    // u8: the file is UTF-8 while the plain literals of this source are GBK.
    const std::string path = Write(std::string(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tips>"
                                               u8"<string id=\"1100\" fatherid=\"1\">收款</string>"
                                               u8"<other id=\"7\">x</other>"
                                               u8"<string id=\"1101\">退货&amp;查询</string></tips>"));
    std::string flat;
    ASSERT_TRUE(ReadTipList(path, flat));
    EXPECT_EQ(flat, "1100&&收款||1101&&退货&查询||");
    const auto tips = SplitTipList(flat);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].id, 1100);
    EXPECT_EQ(tips[0].text, "收款");
    EXPECT_EQ(tips[1].id, 1101);
}

TEST_F(HomePanelListFiles, AdvertisementsWithMissingAttributesAndAUrlHoldingAmpersands) {
    const std::string path =
        Write("<list><string timer=\"3\" loitering=\"5000\" next_timer=\"4\" type=\"b\" imageName=\"a.png\" "
              "url=\"https://x.test/p?a=1&amp;&amp;b=2\"/><string timer=\"4\" type=\"s\"/></list>");
    std::string flat;
    ASSERT_TRUE(ReadAdvertList(path, flat));
    EXPECT_EQ(flat, "3&&5000&&4&&b&&a.png&&https://x.test/p?a=1&&b=2||4&&&&&&s&&&&||");
    const auto ads = SplitAdvertList(flat);
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0].url, "https://x.test/p?a=1&&b=2");
    EXPECT_EQ(ads[0].loitering, 5000);
    EXPECT_EQ(ads[1].timer, 4);
    EXPECT_EQ(ads[1].loitering, 0);  // no "loitering": an empty field
    EXPECT_EQ(ads[1].type, "s");
    EXPECT_EQ(ads[1].url, "");
}

TEST_F(HomePanelListFiles, AFileThatCannotBeReadGivesNothing) {
    std::string flat = "left over";
    EXPECT_FALSE(ReadTipList((dir.path() / "missing.xml").string(), flat));
    EXPECT_EQ(flat, "");
    flat = "left over";
    EXPECT_FALSE(ReadAdvertList((dir.path() / "missing.xml").string(), flat));
    EXPECT_EQ(flat, "");
}

TEST(HomePanelListSplitting, TipEntries) {
    struct Case {
        const char* flat;
        std::vector<std::pair<int, std::string>> tips;
    };
    const Case cases[] = {
        {"", {}},
        {"  1&&a||  ", {{1, "a"}}},
        {"1&&a||2&&b", {{1, "a"}}},              // open text after the last "||"
        {"5&&x||y||6&&z||", {{5, "x"}, {6, "z"}}},  // a "||" inside a tip: the rest has no "&&"
        {"7&&a&&b||", {{7, "a&&b"}}},
        {"&&t||12ab&&u||", {{0, "t"}, {12, "u"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, std::string>> got;
        for (const auto& t : SplitTipList(c.flat)) got.emplace_back(t.id, t.text);
        EXPECT_EQ(got, c.tips) << c.flat;
    }
}

TEST(HomePanelListSplitting, AnAdvertisementMissingFieldsKeepsThePreviousValues) {
    const auto ads = SplitAdvertList("1&&200&&2&&b&&one.png&&u1||2&&300&&1||");
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[1].timer, 2);
    EXPECT_EQ(ads[1].loitering, 300);
    EXPECT_EQ(ads[1].nextTimer, 2);  // no third separator: field kept
    EXPECT_EQ(ads[1].type, "b");
    EXPECT_EQ(ads[1].imageName, "one.png");
    EXPECT_EQ(ads[1].url, "u1");
}

TEST(HomePanelListSplitting, LeadingNumber) {
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_EQ(LeadingNumber("-3"), 0);
    EXPECT_EQ(LeadingNumber("042x9"), 42);
    EXPECT_EQ(LeadingNumber("99999999999"), 2147483647);
}

}  // namespace

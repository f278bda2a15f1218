#include <gtest/gtest.h>

#include <string>

#include "testkit/temp_dir.h"
#include "xml/xml_document.h"

namespace {

TEST(XmlWriteKey, AddsOnlyMissingKeysUnderTheRoot) {
    testkit::TempDir dir{"writekey"};
    const std::string path = dir.write("config.xml", "<Info>\n<proname>a.exe</proname>\n<systimer></systimer>\n</Info>\n").string();
    CXmlDocument doc;
    EXPECT_FALSE(doc.WriteKey(path, "Info", "systimer", "18000"));  // exists, empty: kept
    EXPECT_FALSE(doc.WriteKey(path, "Info", "proname", "b.exe"));
    EXPECT_EQ(dir.read("config.xml"), "<Info>\n<proname>a.exe</proname>\n<systimer></systimer>\n</Info>\n");
    EXPECT_TRUE(doc.WriteKey(path, "Info", "one", "1"));
    EXPECT_TRUE(doc.WriteKey(path, "Info", "two", "2"));
    const std::string after = dir.read("config.xml");
    EXPECT_NE(after.find("<proname>a.exe</proname>"), std::string::npos);
    const auto one = after.find("<one>1</one>"), two = after.find("<two>2</two>");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    EXPECT_LT(after.find("<systimer>"), one);
    EXPECT_LT(one, two);
    EXPECT_LT(two, after.find("</Info>"));
}

TEST(XmlWriteKey, RefusesWithoutFileOrRoot) {
    testkit::TempDir dir{"writekey"};
    const std::string other = dir.write("other.xml", "<Root><a>1</a></Root>").string();
    const std::string bad = dir.write("bad.xml", "not xml <<").string();
    CXmlDocument doc;
    EXPECT_FALSE(doc.WriteKey((dir.path() / "missing.xml").string(), "Info", "k", "v"));
    EXPECT_FALSE(doc.WriteKey(other, "Info", "k", "v"));
    EXPECT_EQ(dir.read("other.xml"), "<Root><a>1</a></Root>");
    EXPECT_FALSE(doc.WriteKey(bad, "Info", "k", "v"));
}

}  // namespace

#include "base/helpers.h"

#include <cstring>

#include "base/hint_box.h"
#include "core_fixture.h"

namespace {

TEST(Base64, EncodesUnsignedBytesWithPadding) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {"\xFF\xFF", "//8="},
        {std::string("\0\0\0", 3), "AAAA"},
        {"\xB0\xA1\xB0\xA1", "sKGwoQ=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        char out[32];
        std::memset(out, '#', sizeof out);
        const int n = Base64Encode(reinterpret_cast<const unsigned char*>(c.in.data()), out,
                                   static_cast<int>(c.in.size()));
        EXPECT_STREQ(out, c.out);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.out)));
    }
    char out[4] = "zz";
    EXPECT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>("abc"), out, -1), 0);
    EXPECT_STREQ(out, "");
}

TEST(JsonValueToText, CutsFlatValues) {
    const struct {
        const char* json;
        const char* key;
        const char* skip;
        const char* term;
        const char* out;
    } cases[] = {
        {"{Count:12,Name:null}", "Count", ":", ",", "12"},
        {"{Count:12,Name:null}", "Name", ":", ",", ""},
        {"{Count:12,Name:NuLl}", "Name", ":", ",", ""},
        {"{Count:12,Name:null}", "Price", ":", ",", ""},
        {"{\"Name\":\"Bob\",\"Age\":\"3\"}", "Name", "\":", ",", "\"Bob\""},
        {"{\"Name\":\"Bob\",\"Age\":\"3\"}", "Name", "\":\"", "\"", "Bob"},
        {"{Last:abc}", "Last", ":", ",", "abc"},       // no terminator: the brace ends it
        {"{Open:abc,", "Open", ":", ",", ""},          // no brace after the key
        {"{xCode:1, Code:2}", "Code", ":", ",", "2"},  // the blank-preceded form wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.json) + " / " + c.key);
        EXPECT_EQ(JsonValueToText(c.json, c.key, c.skip, c.term), c.out);
    }
    EXPECT_EQ(JsonValueToText("{A:1}", "A:", ","), "1");
}

TEST(HasElevenCharacters, TrimsThenCounts) {
    EXPECT_TRUE(HasElevenCharacters("  13812345678 \t"));
    EXPECT_FALSE(HasElevenCharacters("1381234567"));
    EXPECT_FALSE(HasElevenCharacters("   "));
    EXPECT_FALSE(HasElevenCharacters(""));
}

TEST(TimeText, SixDigitsOfTheLocalTime) {
    SetLocalClock([] { return At(2020, 1, 2, 7, 5, 9); });
    EXPECT_EQ(GetTimeHHMMSS(), "070509");
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    FormatTimeHHMMSS(buf);
    EXPECT_STREQ(buf, "070509");
    SetLocalClock(nullptr);
}

using ProgramDirHelpers = ProgramDirTest;

TEST_F(ProgramDirHelpers, ImagePathsAndTheLogFolder) {
    EXPECT_EQ(GetImagePath(""), "");
    EXPECT_EQ(GetImagePath("  "), "");
    EXPECT_EQ(GetImagePath("btn_ok"), dir_.str() + "/image/btn_ok.png");
    EXPECT_EQ(GetImagePath("logo.gif"), dir_.str() + "/image/logo.gif");
    EXPECT_EQ(GetProgramDirAndKeep(), dir_.str());
    EXPECT_TRUE(EnsureLogDirectory());
    EXPECT_FALSE(EnsureLogDirectory());
    EXPECT_FALSE(EnsureLogDirectory());
}

TEST_F(ProgramDirHelpers, ReadKeyedLineShowsThePathAndReadsTheValue) {
    std::vector<std::string> shown;
    SetHintBoxHandler([&](const std::string& text, HintKind) { shown.push_back(text); });
    const auto path = dir_.write("UpD.ini", "Version=3\nurl:http://x/\n").string();
    EXPECT_EQ(ReadKeyedLine(path, "url"), "http://x/");
    EXPECT_EQ(ReadKeyedLine(path, "Version"), "3");
    EXPECT_EQ(ReadKeyedLine(path, "none"), "");
    SetHintBoxHandler(nullptr);
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], path);
}

TEST(GetIpAndAddress, FillsNothing) {
    std::string ip = "keep", address;
    EXPECT_EQ(GetIpAndAddress(ip, address), 1);
    EXPECT_EQ(ip, "keep");
    EXPECT_EQ(address, "");
}

}  // namespace

#include "base/text_convert.h"

namespace {

TEST(AnsiToWide, ConvertsGbkWithItsZero) {
    const auto wide = AnsiToWide("温馨A");
    ASSERT_TRUE(wide);
    EXPECT_EQ(std::u16string(wide.get()), u"温馨A");
    EXPECT_FALSE(AnsiToWide(""));
}

}  // namespace

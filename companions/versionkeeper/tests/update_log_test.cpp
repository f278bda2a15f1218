#include "versionkeeper/update_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Whether `text` matches `shape`, where '9' stands for any digit.
bool hasShape(const std::string& text, const std::string& shape) {
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
    }
    return true;
}

}  // namespace

TEST(UpdateLog, WritesNothingBeforeOpen) {
    CUpdateLog log;
    log.Write("lost %d", 1);
    EXPECT_TRUE(log.FileName().empty());
}

TEST(UpdateLog, LineHoldsTimeAndMessageAndMakesTheFolder) {
    testkit::TempDir dir("vklog");
    CUpdateLog log;
    const fs::path folder = dir.path() / "prog" / "log";
    log.Open(folder.string(), true);
    ASSERT_TRUE(fs::is_directory(folder));
    log.Write("\r\n\r\nInit Logger!");
    log.Write("下载地址:%s", "http://x/");
    const std::string text = dir.read("prog/log/Update.log");
    EXPECT_TRUE(hasShape(text.substr(0, 22), "99/99/9999 99:99:99 : ")) << text;
    EXPECT_NE(text.find(" : \r\n\r\nInit Logger!\r\n"), std::string::npos);
    EXPECT_NE(text.find(" : 下载地址:http://x/\r\n"), std::string::npos);
}

TEST(UpdateLog, LongMessageIsCut) {
    testkit::TempDir dir("vklog");
    CUpdateLog log;
    log.Open(dir.str(), true);
    log.Write("%s", std::string(5000, 'm').c_str());
    const std::string text = dir.read("Update.log");
    EXPECT_NE(text.find(std::string(CUpdateLog::kMessageSize - 1, 'm') + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(CUpdateLog::kMessageSize, 'm')), std::string::npos);
}

TEST(UpdateLog, FiveThousandthLineStartsAFileNamedByTheTime) {
    testkit::TempDir dir("vklog");
    CUpdateLog log;
    log.Open(dir.str(), true);
    for (int i = 1; i <= 5001; ++i) log.Write("line %d", i);
    const std::string first = dir.read("Update.log");
    EXPECT_NE(first.find(" : line 4999\r\n"), std::string::npos);
    EXPECT_EQ(first.find(" : line 5000\r\n"), std::string::npos);
    const std::string next = log.FileName();
    EXPECT_TRUE(hasShape(fs::path(next).filename().string(), "99999999999999.log")) << next;
    const std::string text = dir.read(fs::path(next).filename().string());
    EXPECT_EQ(text.find(" : line 5000\r\n"), text.find(" : "));
    EXPECT_NE(text.find(" : line 5001\r\n"), std::string::npos);
}

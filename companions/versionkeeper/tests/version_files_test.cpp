#include "versionkeeper/version_files.h"

#include <gtest/gtest.h>

#include "testkit/temp_dir.h"
#include "versionkeeper/update_log.h"

TEST(CompareVersion, ComparesFirstSecondAndLastNumbers) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1.0.20", "1.0.9", 1},   {"1.0.20", "1.0.20", 0}, {"", "1.0.20", -14},     {"1.0.20", "", -14},
        {"2", "10", -1},          {"V1.0.20", "1.0.20", -1}, {"1.2.3.4", "1.2.9.4", 0}, {"2.0.0", "1.9.9", 1},
        {"1.1.0", "1.2.0", -1},   {"1.0.x", "1.0.0", 0},   {"99999999999999999999999.0", "1.0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersion(c.a, c.b), c.expected);
    }
}

TEST(PrefixRule, NumberPartComparedAsTextUnderTheCurrentPrefix) {
    const struct {
        const char* newer;
        const char* current;
        bool ahead;
    } cases[] = {
        {"V1.0.9", "V1.0.10", true},  {"V1.0.10", "V1.0.9", false}, {"V1.0.20", "W1.0.10", false},
        {"V1.0.21", "1.0.20", true},  {"1.0.21", "V1.0.20", false}, {"V1.0.20", "V1.0.20", false},
        {"VX1.0.2", "V1.0.1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.newer) + " vs " + c.current);
        EXPECT_EQ(IsAhead(c.newer, c.current), c.ahead);
    }
}

TEST(UpdateOrderFile, ReadsSevenLinesByPositionAfterEitherColon) {
    testkit::TempDir dir("upd");
    // Line 2 uses the full-width colon (GBK A3 BA); line 8 is not read.
    const std::string text = "1:P10\r\n2\xA3\xBAV1.0.20\r\n3:V2.0.1\r\n4:abc:def\r\n5:0123456789abcdef0123456789abcdef\r\n"
                             "no colon here\r\n7:http://127.0.0.1/upd/\r\n1\r\n";
    const auto path = dir.write("UpD.ini", text).string();
    const UpdateOrder o = ReadUpdateOrder(path);
    EXPECT_EQ(o.kind, "P10");
    EXPECT_EQ(o.newSoftVer, "V1.0.20");
    EXPECT_EQ(o.newDataVer, "V2.0.1");
    EXPECT_EQ(o.installMd5, "abc:def");
    EXPECT_EQ(o.softMd5, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(o.dataMd5, "");
    EXPECT_EQ(o.baseUrl, "http://127.0.0.1/upd/");
}

TEST(UpdateOrderFile, MissingFileAndOverlongValues) {
    testkit::TempDir dir("upd");
    const UpdateOrder none = ReadUpdateOrder((dir.path() / "UpD.ini").string());
    EXPECT_TRUE(none.kind.empty() && none.newSoftVer.empty() && none.baseUrl.empty());

    // A value longer than its width is cut; the next lines still read.
    const std::string longKind(40, 'A');
    const std::string longLine(1500, 'x');
    const auto path = dir.write("UpD.ini", "1:" + longKind + "\n2:" + longLine + "\n3:V1\n").string();
    const UpdateOrder o = ReadUpdateOrder(path);
    EXPECT_EQ(o.kind, std::string(kKindWidth, 'A'));
    EXPECT_EQ(o.newSoftVer, std::string(kVersionWidth, 'x'));
    EXPECT_EQ(o.newDataVer, "V1");
    // A width never ends inside a two-byte character.
    EXPECT_EQ(ValueAfterColon("\xB0\x3A:x"), "x") << "0x3A cannot be a trail byte in GBK, but the walk must not split";
}

namespace {
const char* kConfig = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Info>\r\n<HardVer>V1.0.0</HardVer>\r\n"
                      "<SoftVer>V1.0.10</SoftVer>\r\n<DataVer>V1.0.3</DataVer>\r\n<updateflage>1</updateflage>\r\n</Info>\r\n";
const char* kAutoUpdate = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Info>\r\n<Version>V9.0.0</Version>\r\n"
                          "<SoftVer>V1.0.11</SoftVer>\r\n<DataVer>V1.0.4</DataVer>\r\n</Info>\r\n";
}  // namespace

TEST(VersionSettings, CurrentVersionsFromEitherDocument) {
    testkit::TempDir dir("vk");
    dir.write("config.xml", kConfig);
    dir.write("config/autoupdate.xml", kAutoUpdate);
    EXPECT_EQ(ReadUpdateFlag(dir.str()), 1);
    const CurrentVersions fromConfig = ReadCurrentVersions(dir.str(), true);
    EXPECT_EQ(fromConfig.hardVer, "V1.0.0");
    EXPECT_EQ(fromConfig.softVer, "V1.0.10");
    EXPECT_EQ(fromConfig.dataVer, "V1.0.3");
    const CurrentVersions fromAuto = ReadCurrentVersions(dir.str(), false);
    EXPECT_EQ(fromAuto.hardVer, "V9.0.0");
    EXPECT_EQ(fromAuto.softVer, "V1.0.11");
    EXPECT_EQ(fromAuto.dataVer, "V1.0.4");

    testkit::TempDir empty("vk");
    EXPECT_EQ(ReadUpdateFlag(empty.str()), 0);
    const CurrentVersions none = ReadCurrentVersions(empty.str(), false);
    EXPECT_TRUE(none.hardVer.empty() && none.softVer.empty() && none.dataVer.empty());
}

TEST(VersionSettings, RecordWritesWholeVersionsInOrderAndLogsEach) {
    testkit::TempDir dir("vk");
    dir.write("config.xml", kConfig);
    dir.write("config/autoupdate.xml", kAutoUpdate);
    UpdateLog().Open((dir.path() / "log").string(), true);
    UpdateOrder order;
    order.newSoftVer = "V1.0.20";
    order.newDataVer = "V1.0.5";
    RecordVersions(dir.str(), {"V1.0.0", "V1.0.10", "V1.0.3"}, order, true);

    const CurrentVersions c = ReadCurrentVersions(dir.str(), true);
    EXPECT_EQ(c.hardVer, "V1.0.0");
    EXPECT_EQ(c.softVer, "V1.0.20");
    EXPECT_EQ(c.dataVer, "V1.0.5");
    const CurrentVersions a = ReadCurrentVersions(dir.str(), false);
    EXPECT_EQ(a.softVer, "V1.0.20");
    EXPECT_EQ(a.dataVer, "V1.0.5");
    EXPECT_NE(dir.read("config/autoupdate.xml").find("<ShowUpdHints>1</ShowUpdHints>"), std::string::npos);

    const std::string log = dir.read("log/Update.log");
    const std::string order6[] = {" : V1.0.20\r\n", " : V1.0.5\r\n", " : V1.0.0\r\n", " : V1.0.20\r\n", " : V1.0.5\r\n",
                                  " : 1\r\n"};
    std::size_t at = 0;
    for (const auto& line : order6) {
        SCOPED_TRACE(line);
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos);
        ++at;
    }
}

TEST(VersionSettings, DocumentWithoutInfoRootIsLeftUnwritten) {
    testkit::TempDir dir("vk");
    dir.write("config.xml", "<Other><SoftVer>V1</SoftVer></Other>");
    UpdateLog().Open((dir.path() / "log").string(), true);
    EXPECT_FALSE(WriteSetting((dir.path() / "config.xml").string(), "SoftVer", "V2"));
    EXPECT_EQ(dir.read("config.xml"), "<Other><SoftVer>V1</SoftVer></Other>");
    EXPECT_NE(dir.read("log/Update.log").find(" : 查找根值失败\r\n"), std::string::npos);
}

#include "versionkeeper/package.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_server.h"
#include "testkit/temp_dir.h"
#include "versionkeeper/update_log.h"
#include "zip_maker.h"

#include <zip.h>

namespace fs = std::filesystem;

TEST(Download, WholeBodyLandsInTheFileWithProgressTo100) {
    FileServer server;
    const std::string body(1024 * 64, 'p');
    server.put("NewSoft.zip", body);
    testkit::TempDir dir("vkdl");
    const std::string local = (dir.path() / "NewSoft.zip").string();
    std::vector<int> seen;
    EXPECT_EQ(DownloadFile(server.base() + "NewSoft.zip", local, [&](int p) { seen.push_back(p); }),
              DownloadResult::Ok);
    EXPECT_EQ(dir.read("NewSoft.zip"), body);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FALSE(fs::exists(local + ".part"));
}

TEST(Download, FailuresLeaveNoPackageBehind) {
    FileServer server;
    testkit::TempDir dir("vkdl");
    const struct {
        const char* what;
        std::string url;
        DownloadResult expected;
    } cases[] = {
        {"404", server.base() + "missing.zip", DownloadResult::BadStatus},
        {"500 with a page", server.url("/fail/NewSoft.zip"), DownloadResult::BadStatus},
        {"dropped connection", server.url("/cut/NewSoft.zip"), DownloadResult::Transfer},
        {"refused", "http://127.0.0.1:1/NewSoft.zip", DownloadResult::Transfer},
        {"not http", "file:///etc/passwd", DownloadResult::SendFailed},
        {"ftp", "ftp://127.0.0.1/NewSoft.zip", DownloadResult::SendFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string local = (dir.path() / "NewSoft.zip").string();
        dir.write("NewSoft.zip", "an older package");
        EXPECT_EQ(DownloadFile(c.url, local, {}), c.expected);
        EXPECT_FALSE(fs::exists(local));
        EXPECT_FALSE(fs::exists(local + ".part"));
    }
}

TEST(Download, BodyWithoutLengthCompletesWithoutProgress) {
    FileServer server;
    testkit::TempDir dir("vkdl");
    int calls = 0;
    EXPECT_EQ(DownloadFile(server.url("/chunked/NewSoft.zip"), (dir.path() / "NewSoft.zip").string(),
                           [&](int) { ++calls; }),
              DownloadResult::Ok);
    EXPECT_EQ(dir.read("NewSoft.zip"), std::string(3000, 'c'));
    EXPECT_EQ(calls, 0);
}

TEST(Download, FileThatCannotBeCreatedGives2) {
    FileServer server;
    server.put("NewData.zip", "data");
    testkit::TempDir dir("vkdl");
    UpdateLog().Open((dir.path() / "log").string(), true);
    EXPECT_EQ(DownloadFile(server.base() + "NewData.zip", (dir.path() / "no" / "such" / "NewData.zip").string(), {}),
              DownloadResult::FileFailed);
    const std::string log = dir.read("log/Update.log");
    EXPECT_NE(log.find("下载地址:" + server.base() + "NewData.zip"), std::string::npos);
    EXPECT_NE(log.find("文件路径：" + (dir.path() / "no" / "such" / "NewData.zip").string()), std::string::npos);
    EXPECT_NE(log.find("创建文件失败，LastError:2,请查找原因"), std::string::npos);
}

TEST(Digest, Md5OfFileAndTheFirst32Rule) {
    testkit::TempDir dir("vkmd5");
    // RFC 1321 test suite: MD5("abc").
    EXPECT_EQ(MD5FileHex(dir.write("abc", "abc").string()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5FileHex(dir.write("empty", "").string()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5FileHex((dir.path() / "none").string()), std::nullopt);

    const std::string d = "900150983cd24fb0d6963f7d28e17f72";
    const struct {
        std::string expected;
        bool matches;
    } cases[] = {{d, true}, {d + "extra", true}, {"900150983CD24FB0D6963F7D28E17F72", false},
                 {d.substr(0, 31), false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DigestMatches(d, c.expected), c.matches);
    }
    EXPECT_FALSE(DigestMatches("", ""));
}

TEST(Unzip, UnpacksFoldersAndFilesBelowTheTarget) {
    testkit::TempDir dir("vkzip");
    const std::string zip = (dir.path() / "p.zip").string();
    MakeZip(zip, {{"data/", ""}, {"data/a.txt", "alpha"}, {"UpdateInfo.txt", "info"}, {"bin/deep/x.so", "x"}});
    const fs::path target = dir.path() / "UpdateFolder";
    dir.write("UpdateFolder/UpdateInfo.txt", "old");
    ASSERT_EQ(UnzipAllToFolder(zip, target.string()), 0);
    EXPECT_TRUE(fs::is_directory(target / "data"));
    EXPECT_EQ(dir.read("UpdateFolder/data/a.txt"), "alpha");
    EXPECT_EQ(dir.read("UpdateFolder/UpdateInfo.txt"), "info");
    EXPECT_EQ(dir.read("UpdateFolder/bin/deep/x.so"), "x");
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 3) << "no staging left";
}

TEST(Unzip, EntriesThatWouldLeaveTheTargetRefuseTheWholeArchive) {
    const char* names[] = {"../evil.txt", "data/../../evil.txt", "/tmp/evil.txt", "..\\evil.txt", "C:\\evil.txt",
                           "a\\..\\..\\evil.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        testkit::TempDir dir("vkzip");
        const std::string zip = (dir.path() / "p.zip").string();
        MakeZip(zip, {{"good.txt", "g"}, {name, "bad"}});
        const fs::path target = dir.path() / "prog" / "UpdateFolder";
        EXPECT_EQ(UnzipAllToFolder(zip, target.string()), -1);
        EXPECT_FALSE(fs::exists(dir.path() / "evil.txt"));
        EXPECT_FALSE(fs::exists(dir.path() / "prog" / "evil.txt"));
        EXPECT_FALSE(fs::exists(target / "good.txt")) << "nothing of a refused archive is applied";
    }
}

TEST(Unzip, LinkEntryIsRefused) {
    testkit::TempDir dir("vkzip");
    const std::string zip = (dir.path() / "link.zip").string();
    zipFile z = zipOpen64(zip.c_str(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(z);
    zip_fileinfo info{};
    info.external_fa = 0120777ul << 16;  // a symbolic link made on a Unix host
    ASSERT_EQ(zipOpenNewFileInZip4_64(z, "escape", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                      nullptr, 0, 3 << 8, 0, 0),
              ZIP_OK);
    zipWriteInFileInZip(z, "/etc", 4);
    zipCloseFileInZip(z);
    zipClose(z, nullptr);
    const fs::path target = dir.path() / "UpdateFolder";
    EXPECT_EQ(UnzipAllToFolder(zip, target.string()), -1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target / "escape")));
    EXPECT_FALSE(fs::exists(target / "escape"));
}

TEST(Unzip, ArgumentsEmptyArchiveAndRelativeTarget) {
    testkit::TempDir dir("vkzip");
    const std::string empty = (dir.path() / "empty.zip").string();
    MakeZip(empty, {});
    const std::string one = (dir.path() / "one.zip").string();
    MakeZip(one, {{"a.txt", "a"}});
    dir.write("broken.zip", "PK not really");
    const struct {
        const char* what;
        std::string archive;
        std::string target;
    } cases[] = {
        {"no archive", "", dir.str()},
        {"no target", one, ""},
        {"zero items", empty, (dir.path() / "t1").string()},
        {"not a zip", (dir.path() / "broken.zip").string(), (dir.path() / "t2").string()},
        {"missing", (dir.path() / "none.zip").string(), (dir.path() / "t3").string()},
        {"relative target", one, "vk-relative-target-that-does-not-exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnzipAllToFolder(c.archive, c.target), -1);
    }
    EXPECT_FALSE(fs::exists("vk-relative-target-that-does-not-exist"));
}

TEST(Unzip, DamagedItemGivesTheLibraryCodeAndAppliesNothing) {
    testkit::TempDir dir("vkzip");
    const std::string zip = (dir.path() / "p.zip").string();
    MakeZip(zip, {{"first.txt", std::string(4000, 'f')}, {"second.txt", std::string(4000, 's')}});
    // Flip bytes inside the first item's compressed data.
    std::string bytes = dir.read("p.zip");
    bytes[60] = static_cast<char>(bytes[60] ^ 0xFF);
    bytes[61] = static_cast<char>(bytes[61] ^ 0xFF);
    dir.write("p.zip", bytes);
    const int rc = UnzipAllToFolder(zip, (dir.path() / "UpdateFolder").string());
    EXPECT_NE(rc, 0);
    EXPECT_FALSE(fs::exists(dir.path() / "UpdateFolder" / "first.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "UpdateFolder" / "second.txt"));
}

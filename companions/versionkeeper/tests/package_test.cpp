#include "versionkeeper/package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

namespace {

void Put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A package that unpacks to more than `total` bytes from a small file: one
// deflated item of `kItem` zeros that every entry of the directory names, each
// entry under a name of its own.
std::string OverlappingBomb(std::uint32_t kItem, std::uint64_t total) {
    std::string packed;
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(std::min<std::uint32_t>(kItem, 1u << 20), '\0');
    char out[1 << 16];
    std::uint32_t crc = std::uint32_t(crc32(0, nullptr, 0));
    for (std::uint32_t fed = 0; fed < kItem; fed += std::uint32_t(zeros.size())) {
        crc = std::uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), uInt(zeros.size())));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = uInt(zeros.size());
        const int flush = fed + zeros.size() >= kItem ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    const std::uint64_t entries = total / kItem + 1;
    auto name = [](std::uint64_t i) {
        char n[32];
        std::snprintf(n, sizeof n, "f%07llu", static_cast<unsigned long long>(i));
        return std::string(n);
    };
    std::string zip;
    auto common = [&](std::string& out) {
        Put(out, 20, 2);  // version needed
        Put(out, 0, 2);   // flags
        Put(out, 8, 2);   // deflated
        Put(out, 0, 4);   // time and date
        Put(out, crc, 4);
        Put(out, packed.size(), 4);
        Put(out, kItem, 4);
        Put(out, 8, 2);  // name length
    };
    Put(zip, 0x04034b50, 4);
    common(zip);
    Put(zip, 0, 2);
    zip += name(0) + packed;
    const std::size_t directory = zip.size();
    for (std::uint64_t i = 0; i < entries; ++i) {
        Put(zip, 0x02014b50, 4);
        Put(zip, 20, 2);  // made by
        common(zip);
        Put(zip, 0, 2);   // extra
        Put(zip, 0, 2);   // comment
        Put(zip, 0, 2);   // disk
        Put(zip, 0, 2);   // internal attributes
        Put(zip, 0, 4);   // external attributes
        Put(zip, 0, 4);   // the one local item
        zip += name(i);
    }
    const std::size_t end = zip.size();
    Put(zip, 0x06054b50, 4);
    Put(zip, 0, 4);
    Put(zip, entries, 2);
    Put(zip, entries, 2);
    Put(zip, end - directory, 4);
    Put(zip, directory, 4);
    Put(zip, 0, 2);
    return zip;
}

}  // namespace

// A package whose items would not fit on the disk is refused before anything
// is written: unpacked, it would fill the disk that the stores and the logs
// write to, and fail there. A package that fits still unpacks.
TEST(Unzip, ItemsLargerThanTheFreeSpaceAreRefusedBeforeAnyIsWritten) {
    testkit::TempDir dir("vkzip");
    const fs::path target = dir.path() / "UpdateFolder";
    fs::create_directories(target);
    const auto space = fs::space(target);
    constexpr std::uint32_t kItem = 64u << 20;
    // The free space moves while the test runs, as other programs write and
    // delete: the package outgrows it by far more than it moves, so that it
    // can never come to fit and fill the disk.
    const std::uint64_t total = 2 * std::uint64_t(space.available) + (std::uint64_t(1) << 30);
    if (total / kItem >= 0xFFFF) GTEST_SKIP() << "more free space than one directory can outgrow";
    const std::string zip = (dir.path() / "bomb.zip").string();
    dir.write("bomb.zip", OverlappingBomb(kItem, total));
    ASSERT_LT(fs::file_size(zip), std::uintmax_t(4) << 20);
    EXPECT_EQ(UnzipAllToFolder(zip, target.string()), -1);
    EXPECT_TRUE(fs::is_empty(target)) << "nothing written, no staging left";

    // The same kind of package within the disk's room unpacks, every entry.
    dir.write("small.zip", OverlappingBomb(1u << 20, 2u << 20));
    ASSERT_EQ(UnzipAllToFolder((dir.path() / "small.zip").string(), target.string()), 0);
    for (const char* name : {"f0000000", "f0000001", "f0000002"})
        EXPECT_EQ(fs::file_size(target / name), std::uintmax_t(1) << 20) << name;
}

#include "platform/registry.h"

#include "platform/file_sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <testkit/temp_dir.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace {

namespace reg = platform::reg;
using reg::Root;

class Registry : public ::testing::Test {
protected:
    testkit::ProgramDirFixture program;
};

TEST_F(Registry, ValuesRoundTripAndPersist) {
    reg::Key key;
    ASSERT_EQ(key.Create(Root::LocalMachine, "SOFTWARE\\TELLIX"), reg::kSuccess);
    ASSERT_EQ(key.SetDword("ComPort", 3), reg::kSuccess);
    ASSERT_EQ(key.SetDword("InstType", 0xFFFFFFFFu), reg::kSuccess);
    ASSERT_EQ(key.SetString("SerialKey", "001122AABBCC-温馨\t%提示 "), reg::kSuccess);
    const std::uint8_t blob[] = {0, 1, 0xFF, '\n', '\t', 0};
    ASSERT_EQ(key.SetBinary("Blob", blob, sizeof blob), reg::kSuccess);
    ASSERT_EQ(key.SetString("", "default value"), reg::kSuccess);
    ASSERT_EQ(key.SetDword("ComPort", 4), reg::kSuccess);  // replaced, not added
    key.Close();

    // Another object, with other letter cases, finds the same key and values.
    reg::Key again;
    ASSERT_EQ(again.Open(Root::LocalMachine, "software\\Tellix\\"), reg::kSuccess);
    std::uint32_t d = 0;
    EXPECT_EQ(again.QueryDword("comport", d), reg::kSuccess);
    EXPECT_EQ(d, 4u);
    EXPECT_EQ(again.QueryDword("InstType", d), reg::kSuccess);
    EXPECT_EQ(d, 0xFFFFFFFFu);
    std::string s;
    EXPECT_EQ(again.QueryString("SerialKey", s), reg::kSuccess);
    EXPECT_EQ(s, "001122AABBCC-温馨\t%提示 ");
    EXPECT_EQ(again.QueryString("", s), reg::kSuccess);
    EXPECT_EQ(s, "default value");
    std::vector<std::uint8_t> b;
    EXPECT_EQ(again.QueryBinary("Blob", b), reg::kSuccess);
    EXPECT_EQ(b, std::vector<std::uint8_t>(blob, blob + sizeof blob));

    // Keys live under the root that the environment names.
    EXPECT_TRUE(std::filesystem::exists(program.registryRoot() / "HKEY_LOCAL_MACHINE" / "SOFTWARE" / "TELLIX"));
    EXPECT_EQ(reg::RegistryRoot(), program.registryRoot());

    EXPECT_EQ(again.DeleteValue("Blob"), reg::kSuccess);
    EXPECT_EQ(again.QueryBinary("Blob", b), reg::kNotFound);
    EXPECT_EQ(again.DeleteValue("Blob"), reg::kNotFound);
    EXPECT_EQ(reg::DeleteKey(Root::LocalMachine, "SOFTWARE\\TELLIX"), reg::kSuccess);
    EXPECT_EQ(again.Open(Root::LocalMachine, "SOFTWARE\\TELLIX"), reg::kNotFound);
}

TEST_F(Registry, FailuresGiveTheOriginalCodes) {
    reg::Key closed;
    std::uint32_t d = 77;
    std::string s = "kept";
    EXPECT_EQ(closed.QueryDword("ComPort", d), reg::kInvalidHandle);
    EXPECT_EQ(closed.SetDword("ComPort", 1), reg::kInvalidHandle);
    EXPECT_EQ(closed.Open(Root::CurrentUser, "Software\\Missing"), reg::kNotFound);
    EXPECT_FALSE(closed.isOpen());

    reg::Key key;
    ASSERT_EQ(key.Create(Root::CurrentUser, "Software\\Briskolerr\\HotKey"), reg::kSuccess);
    EXPECT_EQ(key.QueryDword("Nothing", d), reg::kNotFound);
    ASSERT_EQ(key.SetString("Text", "x"), reg::kSuccess);
    EXPECT_EQ(key.QueryDword("Text", d), reg::kUnsupportedType);
    EXPECT_EQ(d, 77u);  // outputs untouched on failure
    ASSERT_EQ(key.SetDword("Num", 5), reg::kSuccess);
    EXPECT_EQ(key.QueryString("Num", s), reg::kUnsupportedType);
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(key.Set("Big", reg::ValueType::Binary, std::string(reg::kMaxValueSize + 1, 'x')), reg::kInvalidParameter);
    EXPECT_EQ(key.Set("Short", reg::ValueType::Dword, "ab"), reg::kInvalidParameter);
    EXPECT_EQ(key.SetBinary("Null", nullptr, 4), reg::kInvalidParameter);
    EXPECT_EQ(reg::DeleteKey(Root::CurrentUser, ""), reg::kInvalidParameter);
    EXPECT_EQ(key.Create(Root::CurrentUser, std::string(300, 'k')), reg::kInvalidParameter);
    EXPECT_STREQ(reg::ResultText(reg::kNotFound), "key or value not found");

    // Names that look like paths stay inside their key.
    reg::Key odd;
    ASSERT_EQ(odd.Create(Root::CurrentUser, "..\\.values\\a/b"), reg::kSuccess);
    EXPECT_TRUE(odd.folder().string().rfind(program.registryRoot().string(), 0) == 0);
    EXPECT_EQ(odd.SetDword("x", 1), reg::kSuccess);

    // A root that cannot be made is reported, not a crash.
    testkit::ScopedEnv badRoot("SUITE_REGISTRY_ROOT", "/proc/no-registry-here");
    reg::Key denied;
    EXPECT_NE(denied.Create(Root::LocalMachine, "SOFTWARE\\TELLIX"), reg::kSuccess);
    EXPECT_FALSE(denied.isOpen());
}

TEST_F(Registry, ADamagedLineLosesOnlyItsValue) {
    reg::Key key;
    ASSERT_EQ(key.Create(Root::LocalMachine, "SOFTWARE\\TELLIX"), reg::kSuccess);
    ASSERT_EQ(key.SetDword("ComPort", 3), reg::kSuccess);
    {
        std::ofstream values(key.folder() / ".values", std::ios::app | std::ios::binary);
        values << "garbage without tabs\nBad\tdword\t99999999999\nHex\tbinary\t0g\nUnknown\tsomething\t1\n"
               << "Trunc\tsz\tab%4\nCDComPort\tdword\t5\n";
    }
    std::uint32_t d = 0;
    EXPECT_EQ(key.QueryDword("ComPort", d), reg::kSuccess);
    EXPECT_EQ(d, 3u);
    EXPECT_EQ(key.QueryDword("CDComPort", d), reg::kSuccess);
    EXPECT_EQ(d, 5u);
    for (const char* lost : {"Bad", "Hex", "Unknown", "Trunc"}) {
        SCOPED_TRACE(lost);
        std::string raw;
        reg::ValueType type{};
        EXPECT_EQ(key.Query(lost, type, raw), reg::kNotFound);
    }
    // The next write keeps the good values.
    ASSERT_EQ(key.SetDword("InstType", 1), reg::kSuccess);
    EXPECT_EQ(key.QueryDword("CDComPort", d), reg::kSuccess);
    EXPECT_EQ(d, 5u);
}

// A pipe or a folder where the key's files belong holds no call: in place of
// the values file it is an error (nothing read as empty and written over), in
// place of the durable copy it is not read, in place of the write's own
// temporary file it is replaced. The key works again once it is gone.
TEST_F(Registry, APipeOrAFolderInPlaceOfAKeysFileIsAnErrorNotAHang) {
    const struct {
        const char* file;
        bool pipe;
        bool readOk, writeOk;
    } cases[] = {{".values", true, false, false},
                 {".values", false, false, false},
                 {".values.sync", true, true, true},
                 {".values.tmp", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.pipe ? " pipe" : " folder"));
        reg::Key key;
        ASSERT_EQ(key.Create(Root::CurrentUser, "Software\\Planted"), reg::kSuccess);
        ASSERT_EQ(key.SetString("Kept", "v"), reg::kSuccess);
        reg::FlushKeys();
        const auto planted = key.folder() / c.file;
        // A torn values file sends the reader to the durable copy.
        if (std::string(c.file) == ".values.sync") {
            std::ofstream(key.folder() / ".values", std::ios::binary) << "Kept\tsz\ttorn\n";
            std::filesystem::remove(planted);
        } else if (std::string(c.file) == ".values") {
            std::filesystem::remove(planted);
        }
        ASSERT_EQ(c.pipe ? ::mkfifo(planted.c_str(), 0600) : ::mkdir(planted.c_str(), 0700), 0);
        auto calls = std::async(std::launch::async, [&key] {
            std::string text;
            const long read = key.QueryString("Kept", text);
            const long written = key.SetString("Other", "w");
            return std::make_pair(read, written);
        });
        if (calls.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the call hangs on the planted file";
            // Opens and closes the other end until the calls get through, so that the test can end.
            while (calls.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
                const int fd = ::open(planted.c_str(), O_RDWR | O_NONBLOCK);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (fd >= 0) ::close(fd);
            }
        }
        const auto [read, written] = calls.get();
        EXPECT_EQ(read == reg::kSuccess, c.readOk) << read;
        EXPECT_EQ(written == reg::kSuccess, c.writeOk) << written;
        std::filesystem::remove(planted);
        ASSERT_EQ(key.SetString("Kept", "again"), reg::kSuccess);
        std::string text;
        EXPECT_EQ(key.QueryString("Kept", text), reg::kSuccess);
        EXPECT_EQ(text, "again");
        ASSERT_EQ(reg::DeleteKey(Root::CurrentUser, "Software\\Planted"), reg::kSuccess);
    }
}

// Writing back what a key already holds (windows do it at every activation)
// leaves its file alone; a torn file is still mended by the same write.
TEST_F(Registry, AWriteOfTheSameValueLeavesTheFileAlone) {
    reg::Key key;
    ASSERT_EQ(key.Create(Root::CurrentUser, "Software\\Briskolerr\\HotKey"), reg::kSuccess);
    ASSERT_EQ(key.SetDword("alipayvk", 120), reg::kSuccess);
    const auto values = key.folder() / ".values";
    auto inode = [&] {
        struct stat st {};
        return ::stat(values.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t first = inode();
    ASSERT_EQ(key.SetDword("alipayvk", 120), reg::kSuccess);
    ASSERT_EQ(key.SetString("alipaysk", ""), reg::kSuccess);
    const ino_t second = inode();
    EXPECT_NE(second, first);  // the new value was a change
    ASSERT_EQ(key.SetString("alipaysk", ""), reg::kSuccess);
    ASSERT_EQ(key.SetDword("alipayvk", 120), reg::kSuccess);
    EXPECT_EQ(inode(), second);
    ASSERT_EQ(key.SetDword("alipayvk", 121), reg::kSuccess);
    EXPECT_NE(inode(), second);
    std::uint32_t d = 0;
    EXPECT_EQ(key.QueryDword("alipayvk", d), reg::kSuccess);
    EXPECT_EQ(d, 121u);

    // Torn in the middle: the write puts the whole text back.
    std::string text;
    {
        std::ifstream in(values, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::resize_file(values, text.size() / 2);
    ASSERT_EQ(key.SetDword("alipayvk", 121), reg::kSuccess);
    std::string after;
    {
        std::ifstream in(values, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_GT(after.size(), text.size() / 2);
    EXPECT_EQ(key.QueryDword("alipayvk", d), reg::kSuccess);
    EXPECT_EQ(d, 121u);
}

TEST_F(Registry, ConcurrentWritersKeepEveryValue) {
    constexpr int kProcesses = 3, kThreads = 2, kValues = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        if (pid == 0) {
            int failures = 0;
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    reg::Key key;
                    if (key.Create(Root::LocalMachine, "SOFTWARE\\TELLIX") != reg::kSuccess) ++failures;
                    for (int i = 0; i < kValues; ++i) {
                        auto name = "v" + std::to_string(p) + "_" + std::to_string(t) + "_" + std::to_string(i);
                        if (key.SetDword(name, std::uint32_t(i)) != reg::kSuccess) ++failures;
                    }
                });
            for (auto& t : threads) t.join();
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    reg::Key key;
    ASSERT_EQ(key.Open(Root::LocalMachine, "SOFTWARE\\TELLIX"), reg::kSuccess);
    int found = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kValues; ++i) {
                std::uint32_t d = 0;
                auto name = "v" + std::to_string(p) + "_" + std::to_string(t) + "_" + std::to_string(i);
                if (key.QueryDword(name, d) == reg::kSuccess && d == std::uint32_t(i)) ++found;
            }
    EXPECT_EQ(found, kProcesses * kThreads * kValues);
}

}  // namespace

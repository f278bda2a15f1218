#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <testkit/temp_dir.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "platform/file_sync.h"
#include "platform/registry.h"

namespace {

namespace reg = platform::reg;
using reg::Root;

constexpr int kKeys = 4;

std::string KeyPath(int k) { return "SOFTWARE\\Kill\\K" + std::to_string(k); }

class RegistryDurability : public ::testing::Test {
protected:
    testkit::ProgramDirFixture program;
};

// A child writes numbered values (two per key and step) and reports each step
// after it returned; killed at a random moment, every key must read as it was
// before its last reported step or after the step in flight.
TEST_F(RegistryDurability, KeysReadAsBeforeOrAfterTheirLastWriteAfterAKill) {
    std::mt19937 random(20261227);
    // Per key, the numbers its two values hold after the kills so far.
    std::map<int, std::uint32_t> lastSeq, lastText;
    std::uint32_t base = 1;
    for (int round = 0; round < 200; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            for (std::uint32_t seq = base;; ++seq) {
                reg::Key key;
                const int k = int(seq % kKeys);
                if (key.Create(Root::LocalMachine, KeyPath(k)) != reg::kSuccess) _exit(2);
                if (key.SetDword("Seq", seq) != reg::kSuccess) _exit(3);
                if (key.SetString("Text", "value " + std::to_string(seq)) != reg::kSuccess) _exit(4);
                if (write(pipeFds[1], &seq, sizeof seq) != sizeof seq) _exit(5);
            }
        }
        close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << status;
        std::uint32_t seq = 0, reported = 0;
        while (read(pipeFds[0], &seq, sizeof seq) == sizeof seq) reported = seq;
        close(pipeFds[0]);
        const std::uint32_t inFlight = reported ? reported + 1 : base;

        for (int k = 0; k < kKeys; ++k) {
            SCOPED_TRACE("round " + std::to_string(round) + " key " + std::to_string(k));
            // The value the key holds after its last reported step, and the one it
            // may hold when the kill hit the step in flight.
            std::uint32_t before = lastSeq[k], textBefore = lastText[k];
            for (std::uint32_t s = base; s <= reported; ++s)
                if (int(s % kKeys) == k) before = textBefore = s;
            const std::uint32_t after = int(inFlight % kKeys) == k ? inFlight : before;
            reg::Key key;
            const long opened = key.Open(Root::LocalMachine, KeyPath(k));
            if (before == 0 && opened == reg::kNotFound) continue;
            ASSERT_EQ(opened, reg::kSuccess);
            std::uint32_t got = 0;
            const long rc = key.QueryDword("Seq", got);
            if (before == 0 && rc == reg::kNotFound) continue;
            ASSERT_EQ(rc, reg::kSuccess);
            ASSERT_TRUE(got == before || got == after) << got << " not " << before << " or " << after;
            lastSeq[k] = got;
            // The kill may have come between the step's two writes.
            std::string text;
            const long textRc = key.QueryString("Text", text);
            if (textRc == reg::kNotFound && textBefore == 0) continue;
            ASSERT_EQ(textRc, reg::kSuccess);
            const std::uint32_t textAfter = got == inFlight ? inFlight : textBefore;
            ASSERT_TRUE(text == "value " + std::to_string(textBefore) || text == "value " + std::to_string(textAfter))
                << text;
            lastText[k] = std::uint32_t(std::stoul(text.substr(6)));
        }
        base = inFlight + 1;
    }
}

// A burst of changes made through separate opens of one key becomes one
// durable replacement (the file and its folder synced once), made by itself a
// moment later; after a power cut tore the key's file, readers get the
// durable copy.
TEST_F(RegistryDurability, ABurstIsSyncedOnceAndATornFileFallsBackToItsDurableCopy) {
    reg::FlushKeys();
    const std::uint64_t before = platform::FileSyncCount();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
        reg::Key key;
        ASSERT_EQ(key.Create(Root::CurrentUser, "Software\\Burst"), reg::kSuccess);
        ASSERT_EQ(key.SetDword("v" + std::to_string(i), std::uint32_t(i)), reg::kSuccess);
    }
    const auto spent = std::chrono::steady_clock::now() - start;
    reg::Key key;
    ASSERT_EQ(key.Open(Root::CurrentUser, "Software\\Burst"), reg::kSuccess);
    const auto durable = key.folder() / ".values.sync";
    // Its syncs can take seconds on a busy disk.
    for (int i = 0; i < 2000 && !std::filesystem::exists(durable); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(durable));
    reg::FlushKeys();
    // The file and its folder once per 20 ms window that the burst spans (one on
    // an idle machine), never once per write.
    const auto windows = std::uint64_t(spent / std::chrono::milliseconds(20)) + 1;
    const std::uint64_t syncs = platform::FileSyncCount() - before;
    EXPECT_LE(syncs, 2 * windows);
    EXPECT_GE(syncs, 2u);

    const struct {
        const char* name;
        std::string bytes;
    } torn[] = {{"empty", ""}, {"zeros", std::string(512, '\0')}, {"cut", "# registry key: name, type, data\nv0\tdw"}};
    for (const auto& t : torn) {
        SCOPED_TRACE(t.name);
        {
            std::ofstream out(key.folder() / ".values", std::ios::binary | std::ios::trunc);
            out << t.bytes;
        }
        std::uint32_t d = 0;
        EXPECT_EQ(key.QueryDword("v29", d), reg::kSuccess);
        EXPECT_EQ(d, 29u);
    }
    // The next write starts from the durable copy.
    ASSERT_EQ(key.SetDword("after", 1), reg::kSuccess);
    std::uint32_t d = 0;
    EXPECT_EQ(key.QueryDword("v0", d), reg::kSuccess);
}

}  // namespace

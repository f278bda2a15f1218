/*
 * Checks that a named SharedMemory block is shared between processes, starts zeroed and disappears
 * with its last user. Each test builds its own name, opens the block, and then either forks a
 * child that opens it by the same name or reopens it after earlier users have gone. A child tells
 * the parent how it fared through its exit code or a pipe, as gtest results recorded in a forked
 * copy would not reach the parent.
 */
#include "platform/shared_memory.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using platform::SharedMemory;
using platform::SharedMemoryError;

// The process id keeps parallel runs apart and the test name keeps tests apart. Call it before
// fork(): in a child getpid() differs, so the child would make another name and open another
// block.
std::string UniqueName() {
    return std::string("LFT_PAY-test-") + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

TEST(SharedMemory, SecondProcessSeesTheBlock) {
    const auto name = UniqueName();
    SharedMemory a;
    ASSERT_EQ(a.Open(name, 10), SharedMemoryError::Ok) << a.errorText();
    EXPECT_TRUE(a.created());
    auto* bytes = static_cast<unsigned char*>(a.data());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], 0);
    bytes[0] = 1;

    // The parent keeps `a` open across the fork, so the child must join the block, not create it.
    pid_t pid = fork();
    if (pid == 0) {
        SharedMemory b;
        if (b.Open(name, 10) != SharedMemoryError::Ok || b.created()) _exit(1);
        auto* seen = static_cast<unsigned char*>(b.data());
        if (seen[0] != 1) _exit(2);
        seen[0] = 3;  // the other process asks for the port
        // _exit skips destructors and exit handlers, so the child does not run the parent's copied
        // gtest state to its end.
        _exit(0);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(bytes[0], 3);
}

TEST(SharedMemory, GoneWithItsLastUserEvenAfterACrash) {
    const auto name = UniqueName();
    {
        SharedMemory a;
        ASSERT_EQ(a.Open(name, 10), SharedMemoryError::Ok);
        static_cast<char*>(a.data())[0] = 1;
    }
    SharedMemory again;
    ASSERT_EQ(again.Open(name, 10), SharedMemoryError::Ok);
    EXPECT_TRUE(again.created());
    EXPECT_EQ(static_cast<char*>(again.data())[0], 0);
    again.Close();

    // A process killed while it maps the block leaves nothing behind either.
    int ready[2];
    // The pipe holds the parent back until the child has mapped and written the block; a kill
    // before that would test nothing.
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        SharedMemory c;
        if (c.Open(name, 10) != SharedMemoryError::Ok) _exit(1);
        static_cast<char*>(c.data())[0] = 1;
        char ok = 'y';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        for (;;) pause();
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    close(ready[1]);
    kill(pid, SIGKILL);
    // SIGKILL takes effect at some later moment. Reaping the child first makes sure its mappings
    // and descriptors are gone before the name is opened again.
    waitpid(pid, nullptr, 0);
    SharedMemory fresh;
    ASSERT_EQ(fresh.Open(name, 10), SharedMemoryError::Ok);
    EXPECT_TRUE(fresh.created());
    EXPECT_EQ(static_cast<char*>(fresh.data())[0], 0);
}

TEST(SharedMemory, BadInputIsAnError) {
    const auto name = UniqueName();
    SharedMemory m;
    EXPECT_EQ(m.Open("", 10), SharedMemoryError::BadName);
    EXPECT_EQ(m.Open(name, 0), SharedMemoryError::BadSize);
    EXPECT_EQ(m.Open(name, std::size_t(-1)), SharedMemoryError::BadSize);
    EXPECT_FALSE(m.isOpen());
    ASSERT_EQ(m.Open(name, 10), SharedMemoryError::Ok);
    SharedMemory bigger;
    // The block was made for 10 bytes: asking for 16384 is refused, while asking for 4 joins it.
    EXPECT_EQ(bigger.Open(name, 4096 * 4), SharedMemoryError::SizeMismatch);
    SharedMemory smaller;
    EXPECT_EQ(smaller.Open(name, 4), SharedMemoryError::Ok);
    EXPECT_FALSE(smaller.created());
}

}  // namespace

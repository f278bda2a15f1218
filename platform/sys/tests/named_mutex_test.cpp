#include "platform/named_mutex.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/module.h"

namespace {

using namespace std::chrono_literals;
using platform::WaitResult;

std::string UniqueName(const char* what) {
    return std::string("Global\\test-") + what + "-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// A child process that takes the mutex, says so through a pipe and then either
// waits to be killed or releases after `holdMs`.
pid_t ChildHolding(const std::string& name, int holdMs) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        platform::NamedMutex m(name);
        char ok = m.Wait(5s) == WaitResult::Signaled ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        if (holdMs < 0) {
            for (;;) pause();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        _exit(m.Release() ? 0 : 3);
    }
    close(ready[1]);
    char ok = 'n';
    if (read(ready[0], &ok, 1) != 1 || ok != 'y') {
        if (pid > 0) kill(pid, SIGKILL);
        pid = -1;
    }
    close(ready[0]);
    return pid;
}

TEST(NamedMutex, OtherProcessTimesOutThenGetsItAfterRelease) {
    const auto name = UniqueName("mx");
    pid_t child = ChildHolding(name, 300);
    ASSERT_GT(child, 0);
    platform::NamedMutex m(name);
    EXPECT_EQ(m.Wait(20ms), WaitResult::Timeout);
    EXPECT_FALSE(m.HeldByMe());
    EXPECT_EQ(m.Wait(5s), WaitResult::Signaled);  // the child lets go after 300 ms
    EXPECT_TRUE(m.HeldByMe());
    EXPECT_TRUE(m.Release());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(NamedMutex, KilledHolderLeavesItAbandoned) {
    const auto name = UniqueName("mx");
    pid_t child = ChildHolding(name, -1);
    ASSERT_GT(child, 0);
    platform::NamedMutex m(name);
    EXPECT_EQ(m.Wait(0ms), WaitResult::Timeout);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(m.Wait(5s), WaitResult::Abandoned);
    EXPECT_TRUE(m.Release());
    EXPECT_EQ(m.Wait(0ms), WaitResult::Signaled);  // a clean release clears the mark
    EXPECT_TRUE(m.Release());
}

TEST(NamedMutex, HolderThreadReentersFromAnotherModule) {
    const auto name = UniqueName("mx");
    platform::Module sample;
    ASSERT_EQ(sample.Load(SAMPLE_MODULE_PATH), platform::ModuleError::Ok) << sample.lastError();
    auto tryMutex = sample.FindAs<int (*)(const char*)>("SampleTryMutex");
    ASSERT_NE(tryMutex, nullptr);

    platform::NamedMutex m(name);
    ASSERT_EQ(m.Wait(1s), WaitResult::Signaled);
    EXPECT_EQ(tryMutex(name.c_str()), int(WaitResult::Signaled));
    EXPECT_EQ(m.Wait(0ms), WaitResult::Signaled);  // counted twice now
    EXPECT_TRUE(m.Release());
    EXPECT_TRUE(m.HeldByMe());

    int fromOtherThread = -1;
    std::thread([&] { fromOtherThread = tryMutex(name.c_str()); }).join();
    EXPECT_EQ(fromOtherThread, int(WaitResult::Timeout));
    // Nor may another process take it while this thread still holds it.
    pid_t pid = fork();
    if (pid == 0) {
        platform::NamedMutex c(name);
        _exit(c.Wait(0ms) == WaitResult::Timeout ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(m.Release());
    EXPECT_FALSE(m.HeldByMe());
    EXPECT_FALSE(m.Release());  // not held any more
    std::thread([&] { fromOtherThread = tryMutex(name.c_str()); }).join();
    EXPECT_EQ(fromOtherThread, int(WaitResult::Signaled));
}

TEST(NamedMutex, ThreadsOfOneProcessExcludeEachOther) {
    const auto name = UniqueName("mx");
    platform::NamedMutex m(name);
    std::atomic<int> inside{0}, most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            platform::NamedMutex own(name);
            for (int i = 0; i < 50; ++i) {
                platform::NamedMutexLock lock(own, 5s);
                ASSERT_TRUE(lock.acquired());
                most = std::max(most.load(), ++inside);
                --inside;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(most.load(), 1);
    // A thread that ends holding it leaves it abandoned to the next one.
    std::thread([&] { EXPECT_EQ(m.Wait(1s), WaitResult::Signaled); }).join();
    EXPECT_EQ(m.Wait(1s), WaitResult::Abandoned);
    EXPECT_TRUE(m.Release());
}

TEST(NamedMutex, TellsWhetherItExistedAlready) {
    const auto name = UniqueName("single");
    {
        platform::NamedMutex first(name);
        EXPECT_FALSE(first.alreadyExisted());
        platform::NamedMutex second(name);
        EXPECT_TRUE(second.alreadyExisted());
        pid_t pid = fork();
        if (pid == 0) {
            platform::NamedMutex other(name);
            _exit(other.alreadyExisted() ? 0 : 1);
        }
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    platform::NamedMutex again(name);
    EXPECT_FALSE(again.alreadyExisted());  // all earlier ones are gone
}

TEST(NamedMutex, BadNamesFail) {
    for (std::string bad : {std::string(), std::string("Local\\"), std::string(300, 'x')}) {
        SCOPED_TRACE(bad.size());
        platform::NamedMutex m(bad);
        EXPECT_FALSE(m.valid());
        EXPECT_FALSE(m.error().empty());
        EXPECT_EQ(m.Wait(0ms), WaitResult::Failed);
        EXPECT_FALSE(m.Release());
    }
    // Long names that differ only at their end are different mutexes.
    const std::string stem = UniqueName("long") + std::string(120, '\xD6');
    platform::NamedMutex a(stem + "a"), b(stem + "b");
    ASSERT_TRUE(a.valid() && b.valid());
    ASSERT_EQ(a.Wait(0ms), WaitResult::Signaled);
    std::thread([&] {
        platform::NamedMutex a2(stem + "a"), b2(stem + "b");
        EXPECT_EQ(a2.Wait(0ms), WaitResult::Timeout);
        EXPECT_EQ(b2.Wait(0ms), WaitResult::Signaled);
        EXPECT_TRUE(b2.Release());
    }).join();
    EXPECT_TRUE(a.Release());

    // Names with separators and GBK bytes are fine.
    platform::NamedMutex odd(UniqueName("../温馨/x"));
    ASSERT_TRUE(odd.valid());
    EXPECT_EQ(odd.Wait(0ms), WaitResult::Signaled);
    EXPECT_TRUE(odd.Release());
}

}  // namespace

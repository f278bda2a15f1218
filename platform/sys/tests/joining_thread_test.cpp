#include "platform/joining_thread.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(JoiningThread, StopsAndJoinsWithABoundedWait) {
    std::atomic<int> loops{0};
    platform::Event release(platform::Event::Reset::Manual);
    platform::JoiningThread t([&](const platform::StopFlag& stop) {
        while (!stop.requested()) {
            ++loops;
            std::this_thread::sleep_for(1ms);
        }
        (void)release.Wait(5s);  // holds on until the test lets go
    });
    EXPECT_TRUE(t.joinable());
    EXPECT_FALSE(t.JoinFor(10ms));  // not asked to stop yet
    t.RequestStop();
    EXPECT_FALSE(t.JoinFor(10ms));  // stopping, but still held
    EXPECT_TRUE(t.joinable());
    release.Set();
    EXPECT_TRUE(t.JoinFor(5s));
    EXPECT_FALSE(t.joinable());
    EXPECT_GT(loops.load(), 0);
    EXPECT_TRUE(t.JoinFor(0ms));  // nothing left to wait for
}

TEST(JoiningThread, DestructorAsksToStopAndJoins) {
    std::atomic<bool> ended{false};
    {
        platform::JoiningThread t([&](const platform::StopFlag& stop) {
            while (!stop.requested()) std::this_thread::sleep_for(1ms);
            ended = true;
        });
        platform::JoiningThread moved = std::move(t);
        EXPECT_FALSE(t.joinable());
        EXPECT_TRUE(moved.joinable());
    }
    EXPECT_TRUE(ended.load());
    platform::JoiningThread empty;
    EXPECT_TRUE(empty.JoinFor(0ms));
}

}  // namespace

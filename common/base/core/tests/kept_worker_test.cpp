#include "base/kept_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A window's end stops its kept worker: the running job ends first, and the
// window may give a job again after (a page opened anew) on a new thread.
TEST(KeptWorker, StopLetsTheRunningJobEndAndALaterJobRunsOnAThreadMadeAgain) {
    KeptWorker worker;
    EXPECT_FALSE(worker.Busy());
    std::atomic<bool> release{false}, ended{false};
    std::thread::id second;
    worker.Post([&] {
        while (!release.load()) std::this_thread::yield();
        ended = true;
    });
    EXPECT_TRUE(worker.Busy());  // given or running, until released
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    worker.Stop();
    releaser.join();
    EXPECT_TRUE(ended.load());
    EXPECT_FALSE(worker.Busy());
    worker.Post([&] { second = std::this_thread::get_id(); });
    worker.Wait();
    EXPECT_FALSE(worker.Busy());
    EXPECT_NE(second, std::thread::id());
    EXPECT_NE(second, std::this_thread::get_id());
}

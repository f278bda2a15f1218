#include "platform/event.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::Event;
using platform::WaitResult;

TEST(Event, ManualStaysSetAutoReleasesOne) {
    Event manual(Event::Reset::Manual);
    EXPECT_EQ(manual.Wait(0ms), WaitResult::Timeout);
    manual.Set();
    EXPECT_EQ(manual.Wait(0ms), WaitResult::Signaled);
    EXPECT_EQ(manual.Wait(0ms), WaitResult::Signaled);
    manual.Clear();
    EXPECT_EQ(manual.Wait(10ms), WaitResult::Timeout);

    Event autoReset(Event::Reset::Auto, true);
    EXPECT_EQ(autoReset.Wait(0ms), WaitResult::Signaled);
    EXPECT_FALSE(autoReset.IsSet());
    EXPECT_EQ(autoReset.Wait(10ms), WaitResult::Timeout);
}

TEST(Event, WakesWaitersOfAnotherThread) {
    Event autoReset(Event::Reset::Auto);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (autoReset.Wait(5s) == WaitResult::Signaled) ++woken;
        });
    for (int i = 0; i < 3; ++i) {
        autoReset.Set();
        // Each Set lets exactly one waiter through.
        while (autoReset.IsSet()) std::this_thread::yield();
    }
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 3);
}

TEST(Event, WaitAnyGivesTheFirstSetOne) {
    Event stop(Event::Reset::Manual), write(Event::Reset::Auto), done(Event::Reset::Auto);
    std::vector<Event*> all{&stop, &write, &done};
    EXPECT_EQ(platform::WaitAny(all, 10ms), std::nullopt);

    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        done.Set();
    });
    EXPECT_EQ(platform::WaitAny(all, 5s), std::optional<std::size_t>(2));
    setter.join();
    EXPECT_FALSE(done.IsSet());  // auto-reset cleared by the wait

    write.Set();
    stop.Set();
    EXPECT_EQ(platform::WaitAny(all, 0ms), std::optional<std::size_t>(0));
    EXPECT_TRUE(stop.IsSet());   // manual stays set
    EXPECT_TRUE(write.IsSet());  // not the one taken

    EXPECT_EQ(platform::WaitAny({}, 0ms), std::nullopt);
    EXPECT_EQ(platform::WaitAny({&stop, nullptr}, 0ms), std::nullopt);
}

}  // namespace

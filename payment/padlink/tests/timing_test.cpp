#include <gtest/gtest.h>

#include "padlink/timing.h"

TEST(PollUntil, NearTheTickWrapMakesAtMostTenPolls) {
    padlink::SetTimeScale(0.01);
    const struct {
        const char* what;
        std::uint32_t ticksBeforeWrap;
        std::uint32_t waitMs;
        int polls;
    } cases[] = {{"deadline before the wrap", 0x7FFFFFFF, 20000, -1},
                 {"deadline past the wrap", 10, 5000, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        padlink::SetTickOffset(0);
        padlink::SetTickOffset(0u - padlink::TickCount() - c.ticksBeforeWrap);
        int polls = 0;
        EXPECT_FALSE(padlink::PollUntil(c.waitMs, 300, [&] { return ++polls < 0; }));
        if (c.polls > 0) {
            EXPECT_EQ(polls, c.polls);
        } else {
            EXPECT_GT(polls, 10);  // every 3 ms for 200 ms: room for a loaded machine's late wake-ups
        }
    }
    padlink::SetTickOffset(0);
    padlink::SetTimeScale(1.0);
}

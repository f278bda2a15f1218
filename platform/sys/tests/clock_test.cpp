#include "platform/clock.h"

#include <gtest/gtest.h>

#include <testkit/temp_dir.h>

#include <ctime>
#include <optional>

namespace {

TEST(Clock, CalendarFieldsMatchTheCLibrary) {
    std::optional<testkit::ScopedEnv> tz;
    tz.emplace("TZ", "Asia/Shanghai");
    tzset();
    const std::time_t before = std::time(nullptr);
    const auto local = platform::LocalTimeNow();
    const auto utc = platform::UtcTimeNow();
    std::tm l{}, u{};
    localtime_r(&before, &l);
    gmtime_r(&before, &u);
    EXPECT_EQ(local.year, l.tm_year + 1900);
    EXPECT_EQ(local.month, l.tm_mon + 1);
    EXPECT_LT(local.milliseconds, 1000);
    EXPECT_EQ(local.dayOfWeek, l.tm_wday);
    // Shanghai is 8 hours ahead of UTC all year.
    EXPECT_EQ((utc.hour + 8) % 24, local.hour);
    EXPECT_EQ(utc.year, u.tm_year + 1900);
    tz.reset();
    tzset();
}

TEST(Clock, TickCountAdvancesWithSleep) {
    const std::uint64_t start = platform::TickCount64();
    const std::uint32_t start32 = platform::TickCount();
    platform::SleepMs(20);
    EXPECT_GE(platform::TickCount64() - start, 20u);
    EXPECT_GE(std::uint32_t(platform::TickCount() - start32), 20u);  // unsigned difference survives a wrap
}

}  // namespace

namespace {

TEST(Clock, TestsFixTheLocalTimeUntilTheyLetGo) {
    const platform::CalendarTime at{2016, 1, 0, 31, 23, 59, 59, 0};
    platform::SetLocalTimeForTests(&at);
    const auto fixed = platform::LocalTimeNow();
    EXPECT_EQ(fixed.year, 2016);
    EXPECT_EQ(fixed.second, 59);
    EXPECT_NE(platform::UtcTimeNow().year, 2016);  // only the local time is fixed
    platform::SetLocalTimeForTests(nullptr);
    EXPECT_NE(platform::LocalTimeNow().year, 2016);
}

}  // namespace

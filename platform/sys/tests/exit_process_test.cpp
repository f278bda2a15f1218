#include "platform/exit_process.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(ExitProcessDeathTest, EndsWithTheStatusAfterItsHooks) {
    EXPECT_EXIT(
        {
            platform::AtProcessExit([] { std::fputs("first", stderr); });
            const int gone = platform::AtProcessExit([] { std::fputs("removed-", stderr); });
            platform::AtProcessExit([] { std::fputs("second-", stderr); });
            platform::RemoveProcessExitHook(gone);
            platform::RemoveProcessExitHook(gone + 100);
            platform::ExitProcess(7);
        },
        ::testing::ExitedWithCode(7), "second-first");
}

}  // namespace

#include "base/terminal_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using platform::Event;
using platform::WaitResult;

// A job waits for the terminal with its window's "going" flag: once the flag
// holds it takes nothing, even when the terminal is free or turns free in the
// same wait, as no sale may start after its window began to go.
TEST(TerminalWait, ASetGiveUpWinsOverAFreeTerminal) {
    enum class Then { Nothing, Free, GiveUpThenFree };
    const struct {
        const char* name;
        bool withFlag, givenUp, free;
        Then then;
        WaitResult result;
        bool freeAfter;  // a terminal not taken stays free for the next job
    } cases[] = {
        {"no flag, free", false, false, true, Then::Nothing, WaitResult::Signaled, false},
        {"flag down, free", true, false, true, Then::Nothing, WaitResult::Signaled, false},
        {"flag down, freed by its holder", true, false, false, Then::Free, WaitResult::Signaled, false},
        {"given up, free", true, true, true, Then::Nothing, WaitResult::Timeout, true},
        {"given up, held", true, true, false, Then::Nothing, WaitResult::Timeout, false},
        {"given up while held, then freed", true, false, false, Then::GiveUpThenFree, WaitResult::Timeout, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Event terminal(Event::Reset::Manual, c.free);
        std::atomic<bool> giveUp{c.givenUp};
        std::thread holder([&] {
            if (c.then == Then::GiveUpThenFree) giveUp = true;
            if (c.then != Then::Nothing) terminal.Set();
        });
        EXPECT_EQ(WaitForTerminal(terminal, c.withFlag ? &giveUp : nullptr), c.result);
        holder.join();
        EXPECT_EQ(terminal.IsSet(), c.freeAfter);
    }
}

namespace {
bool Within(std::chrono::seconds limit, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}
}  // namespace

// Two jobs wait for a held terminal (two sales of one host); when it turns
// free exactly one of them takes it, the other waits on.
TEST(TerminalWait, OfTwoWaitersOnlyOneTakesTheFreedTerminal) {
    for (bool withFlag : {false, true}) {
        SCOPED_TRACE(withFlag ? "with a flag" : "without a flag");
        Event terminal(Event::Reset::Manual, false);
        std::atomic<bool> giveUp{false};
        std::atomic<int> taken{0};
        auto job = [&] {
            if (WaitForTerminal(terminal, withFlag ? &giveUp : nullptr) == WaitResult::Signaled) ++taken;
        };
        std::thread first(job), second(job);
        ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return terminal.Waiting() == 2; }));
        terminal.Set();
        ASSERT_TRUE(Within(std::chrono::seconds(10),
                           [&] { return taken == 2 || (taken == 1 && terminal.Waiting() == 1); }));
        EXPECT_EQ(taken, 1);
        EXPECT_FALSE(terminal.IsSet());
        giveUp = true;  // the second job's window goes, or the first sale ends
        terminal.Set();
        first.join();
        second.join();
    }
}

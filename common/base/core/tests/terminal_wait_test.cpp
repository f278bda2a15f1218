#include "base/terminal_wait.h"

#include <gtest/gtest.h>

#include <atomic>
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
    } cases[] = {
        {"no flag, free", false, false, true, Then::Nothing, WaitResult::Signaled},
        {"flag down, free", true, false, true, Then::Nothing, WaitResult::Signaled},
        {"flag down, freed by its holder", true, false, false, Then::Free, WaitResult::Signaled},
        {"given up, free", true, true, true, Then::Nothing, WaitResult::Timeout},
        {"given up, held", true, true, false, Then::Nothing, WaitResult::Timeout},
        {"given up while held, then freed", true, false, false, Then::GiveUpThenFree, WaitResult::Timeout},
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
    }
}

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "sim/terminal_sim.h"

// Defined in frontend_script_name.cpp, which sees the front-end simulator's
// header instead of this one.
const char* frontEndScriptTypeName();
int frontEndScriptDefaultStatus();

// Tests link both simulators; if their scripts shared a name, the linker would
// keep one inline constructor for both and build one with the other's layout.
TEST(SimScripts, TerminalAndFrontEndScriptsAreDistinctTypes) {
    EXPECT_STRNE(typeid(sim::Script).name(), frontEndScriptTypeName());
}

TEST(SimScripts, BothDefaultsSurviveInOneProgram) {
    const sim::Script s;
    EXPECT_TRUE(s.status.empty());
    EXPECT_FALSE(s.silent);
    EXPECT_FALSE(s.garble);
    EXPECT_FALSE(s.truncate);
    EXPECT_EQ(s.delayMs, 0);
    EXPECT_FALSE(s.raw.has_value());
    EXPECT_EQ(frontEndScriptDefaultStatus(), 200);
}

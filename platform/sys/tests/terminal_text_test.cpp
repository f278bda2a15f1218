/*
 * Checks which charset the terminal is taken to use under different locales, and that GBK text is
 * converted to it.
 */
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

#include "testkit/temp_dir.h"

namespace {

TEST(TerminalText, PlainLocaleCountsAsUtf8AndGbkIsConvertedForIt) {
    for (const char* plain : {"C", "POSIX"}) {
        // LC_ALL outranks LC_CTYPE and LANG, so the machine's own locale cannot sway the result.
        testkit::ScopedEnv all("LC_ALL", std::string(plain));
        EXPECT_EQ(platform::TerminalCharset(), "UTF-8") << plain;
    }
    testkit::ScopedEnv utf8("LC_ALL", std::string("C.UTF-8"));
    EXPECT_EQ(platform::TerminalCharset(), "UTF-8");
    // "第 1 页" in GBK, as the sources' literals are compiled.
    EXPECT_EQ(platform::GbkToTerminal("\xB5\xDA 1 \xD2\xB3"), "\xE7\xAC\xAC 1 \xE9\xA1\xB5");
    EXPECT_EQ(platform::GbkToTerminal("plain ASCII"), "plain ASCII");
}

}  // namespace

#include "passthrough/print_text.h"

#include <gtest/gtest.h>

namespace {

using txncore::posp::FormatPospPrintText;

TEST(PrintText, OldAndNewFormats) {
    struct Case {
        const char* in;
        const char* oldFormat;
        const char* newFormat;
    } cases[] = {
        {"金额:<b>12.34</b>元", "金额:12.34元", "金额:<b>12.34</b>元"},
        {"plain text", "plain text", "<h6>plain text</h6>"},
        {"before <unclosed tag", "before ", "before <unclosed tag"},
        {"a > b", "a  b", "a > b"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPospPrintText(c.in, false), c.oldFormat) << c.in;
        EXPECT_EQ(FormatPospPrintText(c.in, true), c.newFormat) << c.in;
    }
}

}  // namespace

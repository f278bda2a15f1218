#include <gtest/gtest.h>

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "widgets/ui_progress.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

TEST(UIProgress, FillAndPercentFollowThePositionOverTheUpperBound) {
    ui::Window parent;
    ASSERT_TRUE(parent.Create("p", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 220, 40}, nullptr));
    CUIProgress bar;
    ASSERT_TRUE(bar.Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 200, 20}, &parent, 8107));
    const struct {
        int lower, upper, pos;
        int filled;
        const char* text;
    } cases[] = {
        {0, 100, 0, 0, ""},         // nothing painted
        {0, 3, 1, 66, "33%"},
        {50, 100, 75, 150, "75%"},  // the lower bound does not enter the width
        {0, 100, 100, 200, "100%"},
        {0, 0, 5, 200, "100%"},     // an empty range no longer divides by zero
        {0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper) + " at " + std::to_string(c.pos));
        bar.SetRange(c.lower, c.upper);
        bar.SetPos(c.pos);
        EXPECT_EQ(bar.FilledWidth(200), c.filled);
        EXPECT_EQ(bar.PercentText(), c.text);
    }
    bar.SetShowPercent(true);
    bar.SetRange(0, 4);
    bar.SetPos(2);
    ui::PumpMessagesFor(20ms);
    const ui::Image img = bar.PrintClient();
    const ui::ColorRef left = img.GetPixel(1, 2);  // the red end
    EXPECT_GT(ui::GetRValue(left), 240u);
    EXPECT_LT(ui::GetBValue(left), 10u);
    EXPECT_EQ(img.GetPixel(190, 2), ui::GetSysColor(ui::COLOR_BTNFACE));  // past the position
}

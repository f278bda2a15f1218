/*
 * Checks the conversion between dates and day numbers, and a month calendar driven by simulated
 * clicks. Owner is the calendar's parent: on MCN_SELECT it reads the calendar's current selection
 * and appends it to a list, which the test compares with the days it clicked. Its calendar pointer
 * has to be set before the first such notification arrives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/testing.h"
#include "widgets/date_controls.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

class Owner : public ui::Window {
public:
    std::vector<CalendarDate> chosen;
    CMonthCalCtrl* calendar = nullptr;
    ui::LResult WindowProc(const ui::Message& m) override {
        if (m.id == WM_NOTIFY && m.lParam == MCN_SELECT) {
            chosen.push_back(calendar->GetCurSel());
            return 0;
        }
        return Window::WindowProc(m);
    }
};

}  // namespace

TEST(CalendarDate, DayNumbersRoundTrip) {
    for (const CalendarDate d : {CalendarDate{1970, 1, 1}, CalendarDate{2000, 2, 29}, CalendarDate{2014, 12, 31}}) {
        SCOPED_TRACE(d.Text());
        EXPECT_EQ(CalendarDate::FromDayNumber(d.DayNumber()), d);
    }
    // Day numbers count from 1970-01-01 as 0, so the difference of two of them is a number of
    // days.
    EXPECT_EQ(CalendarDate({1970, 1, 1}).DayNumber(), 0);
    EXPECT_EQ(CalendarDate({2014, 2, 1}).DayNumber() - CalendarDate({2014, 1, 1}).DayNumber(), 31);
    EXPECT_EQ(CalendarDate({2014, 1, 5}).Text(), "2014-01-05");
}

TEST(MonthCalendar, ChoosesDaysInItsRangeOnly) {
    Owner owner;
    ASSERT_TRUE(owner.Create("o", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 300, 220}, nullptr));
    CMonthCalCtrl cal;
    owner.calendar = &cal;
    ASSERT_TRUE(cal.Create(ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 250, 180}, &owner, 1280));
    cal.SetRange({1970, 1, 1}, {2014, 3, 10});
    cal.ShowMonth(2014, 3);
    ui::PumpMessagesFor(10ms);
    ui::Rect day;
    ASSERT_TRUE(cal.GetDayRect({2014, 3, 5}, day));
    ui::testing::Click(cal.GetSafeHwnd(), {day.left + 2, day.top + 2});
    ASSERT_TRUE(cal.GetDayRect({2014, 3, 20}, day));  // after the end of the range
    ui::testing::Click(cal.GetSafeHwnd(), {day.left + 2, day.top + 2});
    ui::PumpMessagesFor(10ms);
    // Two clicks, one entry: 20 March still has a cell, but lies past the range's end of 10 March.
    ASSERT_EQ(owner.chosen.size(), 1u);
    EXPECT_EQ(owner.chosen[0], (CalendarDate{2014, 3, 5}));
    // 2014-03-01 was a Saturday: the last cell of the first row.
    ASSERT_TRUE(cal.GetDayRect({2014, 3, 1}, day));
    // Integer division makes each column 250 / 7 = 35 pixels wide, so column 6 starts at 210.
    EXPECT_EQ(day.left, 6 * (250 / 7));
    ui::testing::Click(cal.GetSafeHwnd(), {cal.PrevArrowRect().left + 2, cal.PrevArrowRect().top + 2});
    EXPECT_EQ(cal.ShownMonth(), 2);
    // After the step back to February, 5 March has no cell and the lookup fails.
    EXPECT_FALSE(cal.GetDayRect({2014, 3, 5}, day));
}

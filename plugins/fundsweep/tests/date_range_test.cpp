#include <gtest/gtest.h>

#include "base/local_time.h"
#include "date_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "testkit/message_boxes.h"

namespace ui = platform::ui;

TEST(FundDateRange, PreviousMonthLengths) {
    struct Case {
        CalendarDate today;
        int n, days;
    } cases[] = {
        {{2027, 3, 15}, 1, 28}, {{2027, 3, 15}, 2, 28 + 31}, {{2027, 3, 31}, 1, 28},
        {{2028, 3, 15}, 1, 29}, {{2027, 1, 10}, 1, 31},
        // From the 31st the walk lands in the same month again: February counts twice.
        {{2028, 3, 31}, 3, 29 + 29 + 31},
    };
    for (const Case& c : cases) EXPECT_EQ(fund::DaysInPreviousMonths(c.today, c.n), c.days) << c.today.Text();
    // 31 March: one month back is 3 March; 15 March two months back is 15 January.
    EXPECT_EQ(CalendarDate::FromDayNumber(CalendarDate{2027, 3, 31}.DayNumber() -
                                          fund::PresetDaysBack({2027, 3, 31}, 3))
                  .Text(),
              "2027-03-03");
    EXPECT_EQ(CalendarDate::FromDayNumber(CalendarDate{2027, 3, 15}.DayNumber() -
                                          fund::PresetDaysBack({2027, 3, 15}, 4))
                  .Text(),
              "2027-01-15");
    EXPECT_EQ(fund::PresetDaysBack({2027, 3, 15}, 0), 3);
    EXPECT_EQ(fund::PresetDaysBack({2027, 3, 15}, -1), 3);
    EXPECT_EQ(fund::PresetDaysBack({2027, 3, 15}, 2), 15);
}

TEST(FundDateRange, OpeningPresetsAndTheRangeCheck) {
    SetLocalClock([] { return LocalTime{2027, 3, 15, 10, 0, 0, 0}; });
    testkit::MessageBoxes boxes;
    {
        CSelectdatedlg d;
        d.m_nPreset = 4;  // "两个月" shown, the start 3 days back until a choice
        ASSERT_TRUE(d.CreateModeless());
        EXPECT_EQ(d.Presets().GetCurSel(), 4);
        EXPECT_EQ(d.StartPicker().GetTime().Text(), "2027-03-12");
        EXPECT_EQ(d.EndPicker().GetTime().Text(), "2027-03-15");
        // A preset moves the start only.
        d.EndPicker().SetTime({2027, 3, 14});
        d.Presets().SetCurSel(1);
        d.SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | CSelectdatedlg::kPreset, 0);
        EXPECT_EQ(d.StartPicker().GetTime().Text(), "2027-03-08");
        EXPECT_EQ(d.EndPicker().GetTime().Text(), "2027-03-14");
        // A reversed range is refused and leaves nothing confirmed.
        d.StartPicker().SetTime({2027, 3, 15});
        d.OnConfirm();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_FALSE(d.m_bConfirmed);
        EXPECT_EQ(d.m_nPreset, 4);
        d.StartPicker().SetTime({2027, 3, 1});
        d.OnConfirm();
        EXPECT_TRUE(d.m_bConfirmed);
        EXPECT_EQ(d.m_nPreset, 1);
        EXPECT_EQ(d.m_strStart, "2027-03-01");
        EXPECT_EQ(d.m_strEnd, "2027-03-14");
    }
    {
        CSelectdatedlg d;
        d.m_nPreset = 1;
        ASSERT_TRUE(d.CreateModeless());
        EXPECT_EQ(d.StartPicker().GetTime().Text(), "2027-03-08");
    }
    SetLocalClock({});
}

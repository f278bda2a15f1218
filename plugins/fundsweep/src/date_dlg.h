#pragma once

#include <string>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "widgets/date_controls.h"

namespace fund {
// The total length of the n (1 to 3) calendar months before `from`'s date,
// walking back a month's length at a time.
int DaysInPreviousMonths(const CalendarDate& from, int n);
// How many days before `today` a preset starts (3, 7, 15 days; one, two,
// three months); anything else counts as 3 days.
int PresetDaysBack(const CalendarDate& today, int preset);
// Today by the module's clock.
CalendarDate TodayDate();
}  // namespace fund

// The period picker "选择时间段": six quick presets or any two dates. The
// caller sets m_nPreset, runs it, and reads the rest when m_bConfirmed.
class CSelectdatedlg : public platform::ui::Dialog {
public:
    enum : int { kPreset = 13106, kStart = 13002, kEnd = 13003, kOk = 13108, kCancel = 13107 };
    explicit CSelectdatedlg(platform::ui::Window* owner = nullptr);

    int m_nPreset = 0;
    bool m_bConfirmed = false;
    std::string m_strStart, m_strEnd;

    void OnPresetChanged();
    void OnConfirm();
    platform::ui::ComboBox& Presets() { return presets_; }
    CDateTimeCtrl& StartPicker() { return start_; }
    CDateTimeCtrl& EndPicker() { return end_; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override { OnConfirm(); }

private:
    CUILabel quick_, startLabel_, endLabel_, note_;
    platform::ui::ComboBox presets_;
    CDateTimeCtrl start_, end_;
    CUIButton ok_, cancel_;
};

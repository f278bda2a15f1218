#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "widgets/date_controls.h"

// What the manual refresh downloads: a period of recent days, dates of the
// user's choice or all orders, with a pay state. The list reads the four
// results after OK.
class CRefreshIndentDlg : public platform::ui::Dialog {
public:
    explicit CRefreshIndentDlg(platform::ui::Window* parent,
                               std::function<std::time_t()> clock = [] { return std::time(nullptr); });

    std::string m_strRange, m_strStart, m_strEnd, m_strState;
    int Choice() const { return choice_; }
    // A click on the radio button of choice 0, 1 or 2.
    void Choose(int choice);

    platform::ui::ComboBox& PeriodList() { return period_; }
    platform::ui::ComboBox& StateList() { return state_; }
    CDateTimeCtrl& StartPicker() { return start_; }
    CDateTimeCtrl& EndPicker() { return end_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void Layout();
    std::function<std::time_t()> clock_;
    int choice_ = 0;
    platform::ui::Button radios_[3];
    platform::ui::Static timeLabel_, fromLabel_, toLabel_, stateLabel_, hintLabel_, hintText_;
    platform::ui::ComboBox period_, state_;
    CDateTimeCtrl start_, end_;
    CUIButton ok_, cancel_;
};

#pragma once

#include <array>
#include <memory>

#include "checkoutslip/pay_ways.h"
#include "commonui/ui_button.h"
#include "platform/ui/dialog.h"

// The more-pay-ways pop-up under the form's more button: a row per enabled
// entry, headings as disabled bars; a click posts the entry's code to the
// target window (32111). It hides when it loses the input.
class CMorePayWayDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 2074;
    explicit CMorePayWayDlg(platform::ui::Window* form);
    ~CMorePayWayDlg() override;

    void SetTarget(platform::ui::Hwnd target) { m_hTarget = target; }
    void EnableCode(int code);
    // Builds the rows of the enabled entries (anew each time) and returns their height.
    int BuildButtons();
    void SetEntryTip(int code, const std::string& text);

    // For the form and the tests.
    CUIButton* ButtonOf(int code) const;
    int RowCount() const;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void OnPaint() override;
    void OnOK() override {}
    void OnCancel() override { ShowWindow(platform::ui::SW_HIDE); }

private:
    platform::ui::Hwnd m_hTarget = 0;
    std::array<bool, 16> m_enabled{};
    std::array<std::unique_ptr<CUIButton>, 16> m_buttons;
};

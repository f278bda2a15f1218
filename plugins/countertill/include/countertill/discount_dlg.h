#pragma once

#include <string>

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// What a discount box makes of its text: kept as typed, rewritten (a second
// point, two leading zeros or a foreign character dropped), or refused as
// above the box's limit (the last accepted text comes back; `emptied` when
// the box is to be emptied instead).
struct DiscountBoxCheck {
    enum Kind { kAccept, kRewrite, kOverLimit } kind = kAccept;
    std::string text;
    bool emptied = false;
};
DiscountBoxCheck CheckDiscountBox(const std::string& text, double limit);

// One line's discount: a rate of its market price or its new price, each box
// following the other; OK leaves the price as typed in g_strItemPrice.
class CPerDiscountDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 33638;
    explicit CPerDiscountDlg(platform::ui::Window* parent);

    std::string m_strMarketPrice, m_strPrice;

    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

private:
    void OnRateChanged();
    void OnAmountChanged();
    bool OnConfirm();
    void Restore(platform::ui::Edit& box, const std::string& text);

    double m_dMarketPrice = 0;
    platform::ui::Static m_lblTitle, m_lblRate, m_lblPercent, m_lblAmount, m_lblYuan;
    platform::ui::Edit m_editRate, m_editAmount;
    CUIButton m_btnOk, m_btnCancel;
    std::string m_strLastRate, m_strLastAmount;
    bool m_bRateDrivesAmount = true, m_bAmountDrivesRate = true;
};

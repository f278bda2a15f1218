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

class CartGrid;

// The two boxes of the discount dialogs: a rate in per cent of a base (the
// line's market price, the cart's sum) and an amount, each following the
// other through the two guard flags.
class CDiscountBoxesDlg : public platform::ui::Dialog {
public:
    CDiscountBoxesDlg(platform::ui::Window* parent, const char* title, double amountLimitTimes,
                      const char* amountWarning);
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    // Closing completes the stored keys, as the saved-order dialog does.
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    // The base, and the boxes' first texts (amount, then rate).
    virtual void OpenBoxes() = 0;
    // A rate above 100 was refused: the last rate is back in its box.
    virtual void AfterRateRefused() {}
    virtual bool OnConfirm() = 0;
    void SetAmountQuietly(const std::string& text);
    static std::string RateText(double rate, double nearHundred);

    double m_dBase = 0;
    platform::ui::Edit m_editRate, m_editAmount;
    std::string m_strLastRate, m_strLastAmount;
    bool m_bRateDrivesAmount = true, m_bAmountDrivesRate = true;

private:
    void OnRateChanged();
    void OnAmountChanged();
    void Restore(platform::ui::Edit& box, const std::string& text);

    std::string m_strTitle;
    double m_dAmountLimitTimes;
    std::string m_strAmountWarning;
    platform::ui::Static m_lblTitle, m_lblRate, m_lblPercent, m_lblAmount, m_lblYuan;
    CUIButton m_btnOk, m_btnCancel;
};

// One line's discount; OK leaves the price as typed in g_strItemPrice.
class CPerDiscountDlg : public CDiscountBoxesDlg {
public:
    static constexpr int kTemplateId = 33638;
    explicit CPerDiscountDlg(platform::ui::Window* parent);
    std::string m_strMarketPrice, m_strPrice;

protected:
    void OpenBoxes() override;
    bool OnConfirm() override;
};

// The whole order's discount over g_strGoodsSum: a confirmed rate goes into
// g_strOrderRate and the cart's total, savings and rate texts.
class CAlldiscountDlg : public CDiscountBoxesDlg {
public:
    static constexpr int kTemplateId = 33637;
    CAlldiscountDlg(platform::ui::Window* parent, CartGrid& cart);

protected:
    void OpenBoxes() override;
    void AfterRateRefused() override;
    bool OnConfirm() override;

private:
    CartGrid& m_cart;
};

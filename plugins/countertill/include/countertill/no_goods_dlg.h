#pragma once

#include <cstdint>
#include <string>

#include "commonui/ui_button.h"
#include "countertill/till_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// The amount-only line to the counter cashier window: wParam 0, lParam the
// address of the module's NoGoodsLine, sent.
constexpr std::uint32_t WM_CASHIER_ADDLINE = 0x405;

// The amount box's rules: digits and one point, two decimals at most, no
// leading zero before a digit. The text that stands and the warning to show.
struct NoGoodsAmount {
    std::string text;
    bool formatWarning = false;
};
NoGoodsAmount FilterNoGoodsAmount(const std::string& typed);

// An amount put into the cart on the placeholder goods (the goods row with
// ID '0'), without choosing goods.
class CNoGoodsCashier : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 35051;
    CNoGoodsCashier(platform::ui::Window* parent, std::string appDir);

    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

private:
    void OnAmountChanged();
    void LoadNoGoodsItem();

    platform::ui::Window* m_parent;
    std::string m_appDir;
    platform::ui::Static m_lblAmount;
    platform::ui::Edit m_editAmount;
    CUIButton m_btnOk, m_btnCancel;
    bool m_bFiltering = false;
};

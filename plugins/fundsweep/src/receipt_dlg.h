#pragma once

#include <map>
#include <string>

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "receipt.h"

class CFundsweepmaindlg;

// The electronic receipt "电子回单": the collection as a bank-style receipt,
// saved as an HTML page.
class CFundsweephdfddlg : public platform::ui::Dialog {
public:
    enum : int { kClose = 13076, kSave = 13138 };
    CFundsweephdfddlg(CFundsweepmaindlg* main, platform::ui::Window* owner);

    fund::ReceiptInput m_input;

    void FillReceipt();
    void OnSave();
    // The text a value static shows (by its id).
    std::string FieldText(int id) const;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    CFundsweepmaindlg* main_;
    std::map<int, platform::ui::Static> fields_;
    platform::ui::Static feeLabel_;
    CUIButton close_, save_;
};

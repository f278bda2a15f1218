#pragma once

#include <memory>
#include <string>

#include "commonui/create_static.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "quicktill/card_dialog.h"
#include "quicktill/quick_pay_job.h"

// The quick-pay card dialog: the order and the dial-up sale on a worker (one
// order per dialog), then the voucher reprint and the shopping ticket.
class CQuickTillYYSDDlg : public CTillCardDialog {
public:
    static constexpr int kTemplateId = 5035;
    static constexpr int kAmount = 1083;
    explicit CQuickTillYYSDDlg(platform::ui::Window* parent);
    ~CQuickTillYYSDDlg() override;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    void OnPayNow() override;
    std::string JobOrderNo() const override { return m_job ? m_job->orderNo() : std::string(); }

private:
    QuickPayJob& Job();

    CUILabel m_lblAmount;
    std::unique_ptr<QuickPayJob> m_job;
};

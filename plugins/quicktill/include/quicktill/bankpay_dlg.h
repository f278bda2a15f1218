#pragma once

#include <memory>
#include <string>

#include "base/plugin_abi.h"
#include "checkoutslip/card_page_steps.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "quicktill/bankpay_job.h"
#include "quicktill/card_dialog.h"

// The quick cashier's own bank-card payment of the order the window has just
// built: the road read from the payment store on every press, the order and
// the sale on a worker (one order per dialog), then the voucher reprint, the
// shopping ticket and the provider's links of a paid sale.
class CQuickTillBankpayDlg : public CTillCardDialog {
public:
    static constexpr int kTemplateId = 5025;
    static constexpr int kSubtotal = 1083, kFee = 5034, kAmount = 5033, kService = 5030, kCredit = 5031, kLoan = 5032;
    explicit CQuickTillBankpayDlg(platform::ui::Window* parent);
    ~CQuickTillBankpayDlg() override;

    void SetSubtotal(const std::string& text) { m_strSubtotal = text; }
    void SetFee(const std::string& text) { m_strFee = text; }
    void SetOrderInfo(const OrderInfoBlock& block) { m_orderInfo = block; }
    void SetPospJson(const std::string& json) { m_sPospJson = json; }

    int m_nSaleMode = 0;  // 1 pass-through, 0 PIN pad
    const std::string& serviceCentreFile() const { return m_service.file(); }
    const BankpayJob* job() const { return m_job.get(); }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    void OnPayNow() override;
    std::string JobOrderNo() const override { return m_job ? m_job->orderNo() : std::string(); }
    void OnPaidShown() override;

private:
    void ReadSaleMode();
    void OnLoanLink();
    BankpayJob& Job();

    std::string m_strSubtotal, m_strFee, m_sPospJson;
    OrderInfoBlock m_orderInfo{};
    CUILabel m_lblSubtotal, m_lblFee, m_lblAmount, m_lblCredit, m_lblLoan;
    CServiceCentreLink m_service;
    std::unique_ptr<BankpayJob> m_job;
};

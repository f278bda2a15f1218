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
#include "quicktill/pay_dialog.h"

// The quick cashier's own bank-card payment of the order the window has just
// built: the road read from the payment store on every press, the order and
// the sale on a worker (one order per dialog), then the voucher reprint, the
// shopping ticket and the provider's links of a paid sale.
class CQuickTillBankpayDlg : public CTillPayDialog {
public:
    static constexpr int kTemplateId = 5025;
    static constexpr int kPay = 1, kTicket = 2013, kExit = 2, kSubtotal = 1083, kFee = 5034, kAmount = 5033,
                         kCard = 1080, kStatus = 1103, kMessage = 35242, kError = 1079, kTipButton = 1164,
                         kTipPage = 35341, kService = 5030, kCredit = 5031, kLoan = 5032, kOrderLink = 35342;
    explicit CQuickTillBankpayDlg(platform::ui::Window* parent);
    ~CQuickTillBankpayDlg() override;

    void SetSubtotal(const std::string& text) { m_strSubtotal = text; }
    void SetFee(const std::string& text) { m_strFee = text; }
    void SetAmountText(const std::string& amount) { m_strAmount = amount; }
    // The orders row in the text form the payment form takes ("SQL").
    void SetOrderInsertHead(const std::string& rowText) { m_strInsertHead = rowText; }
    void SetOrderRequest(const std::string& request) { m_sOrderRequest = request; }
    void SetOrderInfo(const OrderInfoBlock& block) { m_orderInfo = block; }
    void SetPospJson(const std::string& json) { m_sPospJson = json; }

    bool m_bPaid = false;
    int m_nSaleMode = 0;  // 1 pass-through, 0 PIN pad
    bool busy() const { return m_bBusy; }
    const std::string& orderNo() const { return m_strOrderNo; }
    const std::string& serviceCentreFile() const { return m_service.file(); }
    const BankpayJob* job() const { return m_job.get(); }
    // Tests: the job's step seam, set before the first press.
    std::function<void(const char* step)> m_seam;
    unsigned m_settleMs = 500;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;
    void OnOK() override { OnPayNow(); }
    void OnCancel() override { OnExit(); }
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void ReadSaleMode();
    void OnPayNow();
    void OnPrintShoppingTicket();
    void OnExit();
    void OnLoanLink();
    void OnPayDone(bool paid);
    void OnReprintDone();
    BankpayJob& Job();
    void Start(bool reprint);
    void ShowLine(int id, const std::string& text) override;

    std::string m_strSubtotal, m_strFee, m_strAmount, m_strInsertHead, m_sOrderRequest, m_sPospJson, m_strOrderNo;
    OrderInfoBlock m_orderInfo{};
    bool m_bBusy = false;
    CUIButton m_btnPay, m_btnTicket, m_btnExit;
    CUILabel m_lblSubtotal, m_lblFee, m_lblAmount, m_lblStatus, m_lblError, m_lblCredit, m_lblLoan;
    platform::ui::Static m_lblCard, m_lblMessage, m_picTip, m_picTipPage;
    CServiceCentreLink m_service;
    std::unique_ptr<BankpayJob> m_job;
    platform::JoiningThread m_worker;  // last: joined before the controls go
};

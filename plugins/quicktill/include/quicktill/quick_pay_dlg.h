#pragma once

#include <memory>
#include <string>

#include "commonui/create_static.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "quicktill/pay_dialog.h"
#include "quicktill/quick_pay_job.h"

// The quick-pay card dialog: the order and the dial-up sale on a worker (one
// order per dialog), then the voucher reprint and the shopping ticket.
class CQuickTillYYSDDlg : public CTillPayDialog {
public:
    static constexpr int kTemplateId = 5035;
    static constexpr int kPay = 1, kTicket = 2013, kExit = 2, kAmount = 1083, kCard = 1080, kStatus = 1103,
                         kMessage = 35242, kError = 1079, kTipButton = 1164, kTipPage = 35341, kOrderLink = 35342;
    explicit CQuickTillYYSDDlg(platform::ui::Window* parent);
    ~CQuickTillYYSDDlg() override;

    void SetAmountText(const std::string& amount) { m_strAmount = amount; }
    // The orders row in the text form the payment form takes ("SQL").
    void SetOrderInsertHead(const std::string& rowText) { m_strInsertHead = rowText; }
    void SetOrderRequest(const std::string& request) { m_sOrderRequest = request; }

    bool m_bPaid = false;
    bool busy() const { return m_bBusy; }
    const std::string& orderNo() const { return m_strOrderNo; }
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
    void OnPayNow();
    void OnPrintShoppingTicket();
    void OnExit();
    void OnPayDone(bool paid);
    void OnReprintDone();
    QuickPayJob& Job();
    void Start(bool reprint);
    void ShowLine(int id, const std::string& text) override;

    std::string m_strAmount, m_strInsertHead, m_sOrderRequest, m_strOrderNo;
    bool m_bBusy = false;
    CUIButton m_btnPay, m_btnTicket, m_btnExit;
    CUILabel m_lblAmount, m_lblStatus, m_lblError;
    platform::ui::Static m_lblCard, m_lblMessage, m_picTip, m_picTipPage;
    std::unique_ptr<QuickPayJob> m_job;
    platform::JoiningThread m_worker;  // last: joined before the controls go
};

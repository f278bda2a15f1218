#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "quicktill/pay_dialog.h"

// What the quick-pay and bank-card dialogs share: the pay, ticket and exit
// buttons, the status, error and terminal lines, the tip picture, one worker
// per attempt or reprint with its outcome posted back, and the paid and
// failed states. The dialog's job lives in the derived dialog, which joins
// the worker in its own destructor.
class CTillCardDialog : public CTillPayDialog {
public:
    static constexpr int kPay = 1, kTicket = 2013, kExit = 2, kCard = 1080, kStatus = 1103, kMessage = 35242,
                         kError = 1079, kTipButton = 1164, kTipPage = 35341, kOrderLink = 35342;
    using CTillPayDialog::CTillPayDialog;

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
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;
    void OnOK() override { OnPayNow(); }
    void OnCancel() override { OnExit(); }
    // An exit ends the dialog whatever its job does: see the definition.
    void OnDestroy() override;

    virtual void OnPayNow() = 0;
    // The job's order number once an attempt is over.
    virtual std::string JobOrderNo() const = 0;
    // What a dialog shows besides the common paid state.
    virtual void OnPaidShown() {}
    // `work` on the worker: an attempt (true when paid) or, with `reprint`, the voucher again.
    void Start(bool reprint, std::function<bool()> work);
    // A press once paid: the three buttons off while the voucher prints again.
    void BeginReprint(std::function<bool()> work);
    void OnPrintShoppingTicket();
    void OnExit();
    void ShowLine(int id, const std::string& text) override;

    std::string m_strAmount, m_strInsertHead, m_sOrderRequest, m_strOrderNo;
    bool m_bBusy = false;
    int m_nLinkNumerator = 30, m_nLinkHeight = 30;  // the order links' row
    CUIButton m_btnPay, m_btnTicket, m_btnExit;
    CUILabel m_lblStatus, m_lblError;
    platform::ui::Static m_lblCard, m_lblMessage, m_picTip, m_picTipPage;
    std::atomic<bool> m_bGoing{false};  // the window goes: a wait for the terminal ends
    platform::JoiningThread m_worker;

private:
    void OnPayDone(bool paid);
    void OnReprintDone();
    bool m_bReprinting = false;
    std::atomic<bool> m_bWorkPaid{false};  // the worker's attempt was paid
};

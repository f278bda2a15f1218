#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "base/kept_worker.h"
#include "commonui/create_static.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "quicktill/cash_job.h"
#include "quicktill/pay_dialog.h"

// What a change of the received amount leaves in the edit: the text kept and
// whether the range warning shows (the edit is then emptied).
struct ReceivedFilter {
    std::string text;
    bool outOfRange = false;
};
ReceivedFilter FilterReceived(const std::string& text);

// The cash payment of the order the window has just built: the amount
// received, the change, the order and its cash notice on a worker (one order
// per dialog), then the shopping ticket.
class CQuickTillCashPayDlg : public CTillPayDialog {
public:
    static constexpr int kTemplateId = 5034;
    static constexpr int kPay = 1, kExit = 2, kDue = 34813, kReceived = 34510, kChange = 34815, kStatus = 1103,
                         kError = 1079, kOrderLink = 35342;
    explicit CQuickTillCashPayDlg(platform::ui::Window* parent);
    ~CQuickTillCashPayDlg() override;

    void SetAmountText(const std::string& amount) { m_strAmount = amount; }
    // The orders row in the text form the payment form takes ("SQL").
    void SetOrderInsertHead(const std::string& rowText) { m_strInsertHead = rowText; }
    void SetOrderRequest(const std::string& request) { m_sOrderRequest = request; }

    bool m_bPaid = false;
    const std::string& orderNo() const { return m_strOrderNo; }
    bool busy() const { return m_bBusy; }
    int tickets() const { return m_nTickets; }  // printed

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override { OnPayNow(); }
    void OnCancel() override { OnExit(); }
    void OnDestroy() override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void OnReceivedChange();
    void OnPayNow();
    void PostAttempt();  // the job's next attempt, on the worker
    void LogLeftUnstored();
    void OnExit();
    void Leave();
    void OnOrderStored(const std::string& orderNo);
    void OnAccepted(const std::string& orderNo);
    void OnJobDone(bool paid);
    // The ticket; its goods read from the store unless given.
    void PrintTicket(const std::optional<std::string>& goods = std::nullopt);
    void ShowLine(int id, const std::string& text) override;

    std::string m_strAmount, m_strInsertHead, m_sOrderRequest, m_strOrderNo;
    std::optional<std::string> m_ticketGoods;  // the order's goods text, read once its rows are stored
    bool m_bBusy = false, m_bFiltering = false;
    std::atomic<bool> m_bJobPaid{false};  // the worker's last attempt was paid
    bool m_bLeaving = false, m_bLeft = false;  // the exit's last try of the paid row; ended
    int m_nTickets = 0;
    CUIButton m_btnPay, m_btnExit;
    platform::ui::Static m_lblDue, m_lblChange;
    platform::ui::Edit m_editReceived;
    CUILabel m_lblStatus, m_lblError;
    std::unique_ptr<CashJob> m_job;
    KeptWorker m_worker;  // last: joined before the job and the controls go
};

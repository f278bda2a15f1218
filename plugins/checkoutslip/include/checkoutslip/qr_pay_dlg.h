#pragma once

#include <string>

#include "checkoutslip/pay_page.h"
#include "checkoutslip/qr_trade.h"
#include "commonui/ui_button.h"
#include "platform/ui/image.h"

namespace platform {
class Module;
}

// A QR wallet page: mode 1 shows the merchant's QR code and polls the trade
// state, mode 2 pays the customer's code through bankgate and polls when
// that is not confirmed at once. Every exchange runs on the page's worker;
// the UI thread draws, counts down (timer 10098, once a second) and settles.
class CQrPayPage : public CPayPage {
public:
    CQrPayPage(platform::ui::Window* tabStrip, int pageId, QrWallet wallet);
    ~CQrPayPage() override;
    bool HoldsForm() const override { return m_bBusy || m_bPaid; }
    void ForwardCancel() override;

    int pageId() const { return m_nPageId; }
    // Read by the form: a pay button was pressed; the chosen mode (1 QR, 2 code).
    bool m_bStarted = false;
    int m_nPayMode = 0;
    bool m_bBusy = false, m_bPaid = false, m_bQrShown = false;
    platform::Module* m_pBankgate = nullptr;  // the form's bankgate.so

    bool timerRunning() const { return m_bTimer; }
    void StopTimer();
    void RestartTimer();
    // One second of the countdown (timer 10098; tests call it as a fixed clock).
    void CountdownTick();
    const QueryCycle& cycle() const { return m_cycle; }
    const platform::ui::Image& qrImage() const { return m_qr; }
    const std::string& codeUrl() const { return m_strCodeUrl; }
    bool workerRunning() const { return m_worker.joinable(); }

    static constexpr int kExit = 2013, kPay = 1, kScanPay = 2031, kQuery = 2027, kCodeEdit = 2032, kAmount = 2019,
                         kResultLabel = 2022, kResult = 2023, kModeName = 2025, kChooseHint = 2028;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnTimer(std::uintptr_t id) override;
    void OnOK() override {}
    void OnCancel() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    void OnResultState(int state) override;
    void OnDestroy() override;

private:
    enum State {
        kSigned = 100, kNotSigned, kSignFailed,  // agreement step
        kOrderFailed, kBelowMinimum, kQrReady, kQrFailed, kQrRefused,  // mode 1
        kOrderMade, kScanOrderFailed, kCodePaid, kCodeDeclined, kCodeFailed,  // mode 2
        kQueryPaid, kQueryNotPaid,  // the trade-state query
        kLeftPaid, kLeftHeld,  // a payment an earlier form left unsettled
    };
    bool IsWeChat() const { return m_wallet == QrWallet::WeChat; }
    const char* Text(const char* weChat, const char* alipay) const { return IsWeChat() ? weChat : alipay; }
    QrTradeInput TradeInput() const;
    void Show(int id, bool show);
    void Enable(int id, bool enable);

    void Start(int mode);
    void BeginPayment();
    int QueryAgreementState(std::string& status);
    bool CreateOrCheckOrder();
    void OnScanCodeChange();
    void StartScanPayment();
    int PayByCustomerCode();
    void StartStateQuery();
    void ConfirmPaymentDone();
    void Complete();
    // The paid order's row, the mark's release and the form's paid flag.
    void RecordPaid();
    // Worker side: the wallet said paid; the UI thread is told next.
    void FoundPaid() { m_bFoundPaid = true; }
    void AskAbandonPayment();
    void OnAbandonQueried(bool paid);
    void Close();
    // The store's mark of a payment whose outcome the page does not know yet
    // (clientdb/wallet_marks.h): written before a request that can make the
    // wallet charge, released once the page knows.
    void MarkPayment();
    void ReleaseMark();
    void Learned(TradeOutcome outcome);
    std::string PayWayCode() const;
    std::string SaleOutOrderNo() const;
    // Looks up each mark left behind: kLeftPaid (this sale's, m_strOrderNo
    // set to it), kLeftHeld (this sale's, no answer) or 0, the sale going on.
    int SettleLeftPayments();

    int m_nPageId;
    QrWallet m_wallet;
    CUIButton m_btnExit, m_btnPay, m_btnScan, m_btnQuery;
    platform::ui::Edit m_editCode;
    platform::ui::Image m_qr;
    QueryCycle m_cycle;
    bool m_bTimer = false;
    bool m_bCodePending = false;  // the code came while the order step ran
    bool m_bAgreementKnown = false;
    bool m_bCloseWhenIdle = false;  // Esc came while a worker ran
    int m_nWantedMode = 0;
    std::string m_strCodeUrl, m_strOrderReply, m_strCode;
    TradeStateReply m_trade;  // kept between queries
    std::string m_strMarked;  // the order whose payment is marked in the store
    TradeOutcome m_outcome = TradeOutcome::Unknown;  // of the marked payment, by the last query
    std::string m_strLeftPayWay;  // the pay way of a left payment found paid
    // Set by the worker: its report of a payment may find the window gone.
    std::atomic<bool> m_bFoundPaid{false};
};

class CWeixinDlg : public CQrPayPage {
public:
    static constexpr int kTemplateId = 2137;
    explicit CWeixinDlg(platform::ui::Window* tabStrip);
};

class CAliPayDlg : public CQrPayPage {
public:
    static constexpr int kTemplateId = 5067;
    explicit CAliPayDlg(platform::ui::Window* tabStrip);
};

#pragma once

#include "checkoutslip/pay_page.h"
#include "clientdb/client_db.h"

// The cash page: the amount received with its filter and the change; settling
// registers the order when the cashier has not, reports the payment (1004),
// marks the order paid and prints the ticket. It runs on the UI thread.
class CCashPayDlg : public CPayPage {
public:
    static constexpr int kTemplateId = 2070;
    explicit CCashPayDlg(platform::ui::Window* tabStrip);
    ~CCashPayDlg() override;
    int FocusControl() const override { return 34510; }
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    void OnResultState(int) override {}

private:
    void OnReceivedChanged();
    void Settle();
    bool OrderStep(CClientDb& store);
    void NotifyCashPaid(CClientDb& store);
    bool PaidRowStored(CClientDb& store);
    void Print();
    void RegisterPayKey();

    CUIButton m_btnPay, m_btnExit, m_btnPrint;
    platform::ui::Edit m_editReceived;
    double m_dAmountDue = 0;
    std::string m_strLastValid;
    bool m_bFiltering = false;
    bool m_bNoticeAccepted = false;  // the front end took the 1004 notice
};

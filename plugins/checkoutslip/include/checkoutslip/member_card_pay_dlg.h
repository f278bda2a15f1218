#pragma once

#include "checkoutslip/card_page_steps.h"
#include "clientdb/client_db.h"

// The member-card page: the branded quick-pay card paid on the terminal's
// dial-up sale, on the bank-card page's skeleton without its promotions.
class CMemberCardPayDlg : public CCardPage {
public:
    static constexpr int kTemplateId = 2073;
    explicit CMemberCardPayDlg(platform::ui::Window* tabStrip);
    ~CMemberCardPayDlg() override;
    int resultState() const { return m_nLastState; }
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnOK() override {}
    void OnCancel() override;
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    void OnResultState(int state) override;

private:
    void OnPay();
    void OnReprint();
    void PayThread();
    void ReprintThread();
    bool ExchangeOrder();
    void RunCardSale(CClientDb& store);

    CUIButton m_btnReprint, m_btnExit, m_btnPay, m_btnTicket;
    std::string m_strPrintData;
    int m_nResultState = 0;
    int m_nLastState = 0;
    platform::ui::Hwnd m_hCard = 0, m_hMessage = 0;
};

#pragma once

#include <functional>
#include <string>

#include "checkoutslip/card_page_steps.h"

// The bank-card page of the payment form: the amounts, the checks before a
// sale, the payment and reprint workers, the voucher and ticket buttons, and
// the promotions after a paid sale.
class CBankCardPayDlg : public CCardPage {
public:
    static constexpr int kTemplateId = 2069;
    explicit CBankCardPayDlg(platform::ui::Window* tabStrip);
    ~CBankCardPayDlg() override;

    // State the tests and the form read.
    int resultState() const { return m_nLastState; }
    bool passThrough() const { return m_nPassThrough != 0; }
    const std::string& printData() const { return m_strPrintData; }
    // The service-centre page written for the browser (removed with the page).
    const std::string& serviceCentreFile() const { return m_service.file(); }
    // Tests replace the desktop's opener (file or https address); true when opened.
    static void SetOpenerForTests(std::function<bool(const std::string&)> opener);

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnDestroy() override;
    void OnMouseMove(unsigned flags, platform::ui::Point pt) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    void OnResultState(int state) override;

private:
    void OnPay();
    void OnReprint();
    void OnPrintTicket();
    void OnLoanClicked();
    void CheckOrderRights();
    void ReadRoad();

    // Worker side.
    void PayThread();
    void ReprintThread();
    bool MakeOrder();
    bool ExchangeOrder();
    bool CreateOfflineOrder();
    void RunCardSale();
    std::string EntryTag() const;

    CUIButton m_btnReprint, m_btnExit, m_btnPay, m_btnTicket, m_btnLoan;
    CServiceCentreLink m_service;
    platform::ui::Hwnd m_hCard = 0, m_hMessage = 0;  // handed to the payment core
    std::string m_strPrintData;
    int m_nPassThrough = 0;
    int m_nResultState = 0;  // written by the workers before they post
    int m_nLastState = 0;    // the last state the page settled
};

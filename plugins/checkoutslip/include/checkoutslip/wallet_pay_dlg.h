#pragma once

#include <string>

#include "checkoutslip/card_page_steps.h"

// The sibling wallet's page: the order step with its 1008 registration, the
// card sale tans_QSY on the terminal, the voucher reprint and ticket, and the
// service-centre link after a paid sale.
class CQShouYinPayDlg : public CCardPage {
public:
    static constexpr int kTemplateId = 2072;
    explicit CQShouYinPayDlg(platform::ui::Window* tabStrip);
    ~CQShouYinPayDlg() override;

    int resultState() const { return m_nLastState; }
    int orderStep() const { return m_nOrderStep; }
    int saleResult() const { return m_nSaleResult; }
    const std::string& serviceCentreFile() const { return m_service.file(); }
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
    void OnPayNow();
    void OnReprint();
    void PayThread();
    bool CreateOrder();
    bool RecordWalletPay(std::string& reason);
    void PayOnTerminal();

    CUIButton m_btnPay, m_btnExit, m_btnReprint, m_btnTicket;
    CServiceCentreLink m_service;
    platform::ui::Hwnd m_hCard = 0, m_hMessage = 0;
    std::string m_strPrintData;
    int m_nOrderStep = 0;   // 0 none, 1 order answered, 2 and 1008 registered
    int m_nSaleResult = 0;  // what tans_QSY returned for a paid sale (1 or 2)
    int m_nResultState = 0;
    int m_nLastState = 0;
    bool m_bPaidShown = false;  // the paid state was settled: the lottery line stays through reprints
    bool m_bLogPayFailure = false;  // a failed sale: its reason is read off 35242 once the core's texts are in
};

#pragma once

#include <memory>
#include <string>

#include "checkoutslip/card_page_steps.h"
#include "checkoutslip/stored_value.h"
#include "platform/ui/controls.h"
#include "widgets/ui_list_ctrl.h"

// The stored-value card's confirmation pages: the balance page and the points
// page run one payment (order step, do_storedvalue_sale on the terminal, the
// local record, the reprint), with the texts of their kind.
class CStoredValuePayPage : public CCardPage {
public:
    enum class Kind { Balance, Points };
    CStoredValuePayPage(platform::ui::Window* parent, Kind kind);
    ~CStoredValuePayPage() override;

    // Given by the owner before showing (the order number of a saved order only).
    std::string m_strReceivable, m_strListPrice, m_strPoints, m_strPackage, m_strGrade, m_strCardNo;

    Kind kind() const { return m_kind; }
    int resultState() const { return m_nLastState; }
    bool paid() const { return m_nPaid != 0; }
    std::string confirmCaption() const { return m_btnConfirm.GetCaption(); }
    const std::string& marketPageFile() const { return m_strMarketPage; }
    // The owner's hand-over: the inputs are set, the page is placed and shown.
    void HandOver(const platform::ui::Rect& where);
    // Esc of the form: the exit, when it is enabled.
    void ForwardCancel() override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    void OnResultState(int state) override;

private:
    bool Balance() const { return m_kind == Kind::Balance; }
    int StatusId() const { return Balance() ? 1357 : 1355; }
    void OnConfirm();
    void OnExit();
    void OnReceivableChanged();
    void OnMarketPage();
    void StartReprint();
    void ReprintHere();
    void PayThread();
    bool OrderStep();
    void SaleOnTerminal();
    std::string QuerySavedOrderText();
    void RemoveMarketPage();

    Kind m_kind;
    CUIButton m_btnConfirm, m_btnExit, m_btnTicket, m_btnPackage;
    platform::ui::Edit m_editReceivable, m_editPoints;
    std::string m_strListFen, m_strReceivableFen, m_strDiscountFen, m_strPrintData, m_strMarketPage;
    int m_nResultState = 0;
    int m_nLastState = 0;
};

class CPayshczkfkdlg : public CStoredValuePayPage {
public:
    static constexpr int kTemplateId = 2075;
    explicit CPayshczkfkdlg(platform::ui::Window* parent) : CStoredValuePayPage(parent, Kind::Balance) {}
};
class CPayshczkzfdlg : public CStoredValuePayPage {
public:
    static constexpr int kTemplateId = 2078;
    explicit CPayshczkzfdlg(platform::ui::Window* parent) : CStoredValuePayPage(parent, Kind::Points) {}
};

// What the chooser and the member lookup share: their two owned pages, the
// card read on the terminal under the terminal event, the marketing price
// and the hand-over.
class CStoredValueOwner : public CCardPage {
public:
    CStoredValueOwner(platform::ui::Window* tabStrip, const char* caption);
    ~CStoredValueOwner() override;
    bool HoldsForm() const override;
    void HidePage() override;
    CPayshczkfkdlg& balancePage() { return m_balance; }
    CPayshczkzfdlg& pointsPage() { return m_points; }
    // Account kind 3 balance, 10 points.
    int accountKind() const { return m_nAccountKind; }
    const std::string& cardNo() const { return m_strCardNo; }
    int readState() const { return m_nReadState; }
    bool workerRunning() const { return m_worker.joinable(); }
    // Made as a page of the cashier's frame, from that frame's template.
    bool CreateInCashierFrame();

protected:
    // The owned pages' busy flags, with the form told (entry codes 2 and 3).
    void SetOwnedBusy(bool busy);
    // Worker side: the card read (without card: the no-card mode only) under
    // the terminal event; the number read in m_strCardNo. The core's result.
    int ReadCard(bool withoutCard, platform::ui::Hwnd cardWnd, platform::ui::Hwnd statusWnd);
    // Worker side: the marketing price of the card's payment; false after its
    // box (the member variant: `memberRows`, other texts).
    bool PriceThePayment(bool memberVariant);
    // The chosen owned page filled and shown at `where`.
    void HandOverToOwned(const platform::ui::Rect& where);
    void CreateOwnedPages();
    // White, with the pay way's picture at its place (x in the cashier's frame).
    void PaintPage(int x, int y, int frameX);

    CPayshczkfkdlg m_balance;
    CPayshczkzfdlg m_points;
    std::string m_strCardNo;
    std::string m_strReadQuery;  // the cashier's frame: what the last read left for the lookup's query
    int m_nAccountKind = 3;
    MarketingQuote m_quote;
    std::atomic<int> m_nReadState{0};  // 0 reading, 1 read and priced, 2 failed
    bool m_bLeavePending = false;      // Esc came while the worker ran: leave when it ends
};

// The pay-type chooser: the account (balance or points), the card read on
// the terminal, the marketing price, then the balance or points page.
class CPayshczktypedlg : public CStoredValueOwner {
public:
    static constexpr int kTemplateId = 2076;
    explicit CPayshczktypedlg(platform::ui::Window* tabStrip);
    ~CPayshczktypedlg() override;
    void ShowPayModeControls(bool choice);
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    void ForwardCancel() override;

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override { PaintPage(385, 235, 280); }
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    void OnResultState(int state) override;

private:
    void OnNext();
    void OnExit();
    platform::ui::Button m_radioBalance, m_radioPoints;
    CUIButton m_btnNext, m_btnReswipe, m_btnExit;
};

// The member lookup: the holder's cards by phone or card number from the
// member service, a ticked card and account, the marketing price, then the
// balance or points page; the swipe only fills the query.
class CPayshczkwkymdlg : public CStoredValueOwner {
public:
    static constexpr int kTemplateId = 2077;
    explicit CPayshczkwkymdlg(platform::ui::Window* tabStrip);
    ~CPayshczkwkymdlg() override;
    CUICListCtrl& list() { return m_list; }
    void ForwardCancel() override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    int FocusControl() const override { return 1358; }

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override { PaintPage(344, 235, 344); }
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    void OnResultState(int state) override;

private:
    bool AmountRefused();
    void OnQuery();
    void OnSwipe();
    void OnConfirmCard();
    void EnableButtons(bool enable);
    void ShowAccountChoice(bool show);
    void ShowReply();

    platform::ui::Edit m_editQuery;
    platform::ui::Button m_radioBalance, m_radioPoints;
    CUIButton m_btnSwipe, m_btnConfirm, m_btnCancel, m_btnQuery;
    CUICListCtrl m_list;
    std::string m_strReply;
    bool m_bReplied = false;
};

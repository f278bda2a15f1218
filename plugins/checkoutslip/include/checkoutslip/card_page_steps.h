#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "checkoutslip/pay_page.h"

namespace platform::ui {
class Dc;
}

// Steps the terminal pages (bank card, member card, wallet, stored value)
// share: the pay press's amount limits, the start of the payment worker, the
// order step, the T+0 notice, the keep-alive pause and the voucher reprint.
class CCardPage : public CPayPage {
public:
    using CPayPage::CPayPage;

protected:
    // The limits of one payment, 1.00 to 500000.00: the box with the page's
    // pay key down meanwhile; true when the amount is refused.
    bool RefusedAmount(double amount, const hotkeys::ProfileKey& payKey, int keyId = kPayHotKeyId);
    // Pay and exit disabled, the texts cleared, the page busy and the form
    // told; then `work` runs on the page's worker.
    void StartPayWorker(CUIButton& pay, CUIButton& exit, std::initializer_list<int> clear, int keyId,
                        std::function<void()> work);
    // Worker side: the order step of the entry code (1001, 1002 or 1007) with
    // its texts in `progress` and `message`, its boxes and log lines under
    // `tag`; a new order is stored with its goods and reported (7018). True
    // with m_strOrderNo set and the order's print data in `printData`.
    bool RunOrderStep(const char* tag, int progress, int message, const char* echoedBox, std::string& printData);
    // Worker side: the T+0 notice of the amount when the host's state asks
    // for it; true when the cashier declined it (the page is then left).
    bool T0NoticeDeclined(const std::string& amount);
    // Worker side: the voucher of the page's order printed again by the
    // terminal under the terminal event. Missing exports are logged under
    // `tag` as `missing` + name + "失败". 0 when the event or the export
    // could not be had, else the core's result.
    // `afterChange` runs once the core has the windows; `settle` false starts
    // the keep-alive again right after the reprint, without the half-second wait.
    int ReprintOnTerminal(const char* tag, const std::string& missing, platform::ui::Hwnd cardWnd,
                          platform::ui::Hwnd messageWnd, std::initializer_list<int> clear,
                          const std::function<void()>& afterChange = {}, bool settle = true);
    // Worker side: what a reprint's result shows in `progress` and `result`
    // and logs under `tag`.
    void ReportReprint(int rc, const char* tag, int progress, int result);
    // The pay, reprint, exit and ticket buttons in their places (IDOK, 1093,
    // IDCANCEL, 2013); "LIMITIP" 0 hides the pay button, the other two wait
    // for a paid sale.
    void CreatePayButtons(CUIButton& pay, CUIButton& reprint, CUIButton& exit, CUIButton& ticket);
    // The pages' text colours: `orange` on white, `red` on white, `redClear`
    // red on the page, the rest black on the page.
    static platform::ui::Brush PageColor(platform::ui::Dc& dc, int id, std::initializer_list<int> orange,
                                         std::initializer_list<int> red, std::initializer_list<int> redClear);
};

// The payment core's keep-alive listener paused while the sibling product
// runs (QFTEXISTS): stopped now, started again by Resume or on every way out.
class KeepAlivePause {
public:
    KeepAlivePause(const char* tag, const std::string& missing);
    ~KeepAlivePause() { Resume(); }
    KeepAlivePause(const KeepAlivePause&) = delete;
    KeepAlivePause& operator=(const KeepAlivePause&) = delete;
    void Resume();

private:
    int (*start_)() = nullptr;
    bool stopped_ = false;
};

// The large-amount flag of a sale: 1 when the host has a limit and the
// amount reaches it.
int LargeAmountFlag(double amount, const char* tag);

// The service-centre link of a paid page ("帆台服务中心", or "设置"/"绑定"
// without a branded-card phone), its lottery line, and the login page it
// opens, written owner-only and removed with the page.
class CServiceCentreLink {
public:
    ~CServiceCentreLink() { Remove(); }
    // The link on `page` (a form page or a cashier's own dialog) with its top
    // and the lottery line's at `top`; `lotteryTop` below 0 takes `top`.
    void Create(platform::ui::Window* page, int id, const char* bindCaption, int top = 240, int lotteryTop = -1);
    void Show() { m_btn.ShowWindow(platform::ui::SW_SHOW); }
    void PaintLottery(platform::ui::Dc& dc);
    // `failTag` names the page in the log lines of a template that could not be filled.
    void Open(const char* failTag = "柜台收银银行卡付款修改html失败");
    void Remove();
    const std::string& file() const { return m_file; }
    // Tests replace the desktop's opener (file or https address); true when opened.
    static std::function<bool(const std::string&)>& Opener();
    static bool OpenTarget(const std::string& target, bool isFile);
    platform::ui::Window* page() const { return m_page; }

private:
    CUIButton m_btn;
    platform::ui::Window* m_page = nullptr;
    int m_nLotteryTop = 240;
    bool m_bHasCardPhone = false;
    std::string m_file;
};

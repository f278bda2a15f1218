#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "clientdb/records.h"
#include "commonui/ui_button.h"
#include "pages.h"
#include "platform/joining_thread.h"
#include "plugin_frame.h"
#include "remitdesk/spreadsheet_bridge.h"
#include "widgets/tab_page.h"

// The payout window inside the host's panel: four tabs of work pages, the
// hidden batch pages, the busy overlay, 返回(F5) and 功能演示; at its first
// showing it loads the lists and the books on its start-up thread.
class CRemitdeskmaindlg : public CPluginFrame {
public:
    static constexpr int kBack = 8017, kDemo = 8119;
    static constexpr std::uint32_t kPreloadDone = platform::ui::WM_USER + 0x3B0;

    explicit CRemitdeskmaindlg(platform::ui::Window* parent);
    ~CRemitdeskmaindlg() override;

    // ---- what the exports call ----
    // Moves to the rectangle, lets the entry page clear its form and selects
    // the tabs 0, 2 and 1.
    void ShowFormAt(int x, int y, int cx, int cy);
    void Action(int kind, const std::string& text);
    int RouteKey(const MSG& msg);

    // ---- services for the pages ----
    // The add / edit dialog for a new record of the kind; 0 when one was saved, 1 when not.
    int EditPayee(int kind);
    // The orders row of a payout, unpaid; 0 written or already there.
    int SaveLocalOrder(const clientdb::UsageOrder& order);
    int MarkLocalOrderPaid(const std::string& orderNo);
    remit::SpreadsheetBridge& Spreadsheet() { return spreadsheet_; }
    // A page of the batch road over the tabs' page area, the other batch pages hidden.
    void ShowBatchPage(CRemitdeskPage* page);
    void HideBatchPages();
    void PlaceBatchPages();

    // ---- for tests and the demo ----
    bool ready() const { return ready_; }
    bool preloadDone() const { return preloadDone_; }
    std::vector<clientdb::PayeeRecord> PayeeRecords() const;
    CUITabpage& Tabs() { return tabs_; }
    CRemitdeskPage* Page(CRemitdeskPage::Kind kind) const;
    CRemitdeskPage* SecondVoucher() const { return voucher2_.get(); }
    CUIButton& BackButton() { return back_; }
    CUIButton& DemoButton() { return demo_; }
    std::size_t ReportedOrders() const { return reported_.size(); }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void OnShowWindow(bool show, unsigned status) override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void Initialise();
    void StartUp(const platform::StopFlag& stop);
    void OnTabChanged(int tab);
    void OnAddressReport(const std::string& orderNo);

    CUITabpage tabs_;
    remit::SpreadsheetBridge spreadsheet_;
    std::unique_ptr<CRemitdeskPage> query_, voucher_, entry_, confirm_, payees_, payers_;
    std::unique_ptr<CRemitdeskPage> batchMaking_, batchReview_, batchConfirm_, voucher2_;
    CUIButton back_, demo_;
    std::atomic<bool> ready_{false}, preloadDone_{false};
    bool initialised_ = false;
    std::set<std::string> reported_;
    mutable std::mutex recordsLock_;
    std::vector<clientdb::PayeeRecord> records_;
    std::string dbPath_;
    platform::JoiningThread startup_;  // last: joined before the windows go
};

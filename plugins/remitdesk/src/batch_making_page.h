#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "pages.h"
#include "platform/joining_thread.h"
#include "remitdesk/batch_import.h"
#include "remitdesk/batch_upload.h"
#include "small_dlgs.h"
#include "widgets/ui_list_ctrl.h"

class CRemitdeskmaindlg;

// The batch payout making page: the import template, the sheet imported and
// uploaded on a worker behind the progress dialog, the orders listed with
// their totals, and the way on to paying one order or the checked ones.
class CRemitdeskplzddlg : public CRemitdeskPage {
public:
    static constexpr int kFileCaption = 8018, kPath = 8013, kBrowse = 8010, kImport = 8012, kTemplate = 8014,
                         kBankLookup = 8024, kList = 8006, kAmount = 8019, kFee = 8020, kSmsFee = 8021,
                         kTotal = 8022, kSteps = 8023, kPay = 8011, kMore = 8017;
    static constexpr std::uint32_t kOrdersReady = platform::ui::WM_USER + 0x3E0,
                                   kImportDone = platform::ui::WM_USER + 0x3E1,
                                   kProgressText = platform::ui::WM_USER + 0x3E2,
                                   kProgressRange = platform::ui::WM_USER + 0x3E3,
                                   kProgressPos = platform::ui::WM_USER + 0x3E4;
    // The voucher view is told it was opened from here.
    static constexpr int kVoucherOrigin = 102;

    explicit CRemitdeskplzddlg(CRemitdeskmaindlg* main);
    ~CRemitdeskplzddlg() override;

    int RecalcTotals();
    void MarkOrderPaid(const std::string& orderNo);
    // The row the voucher view opened from here paid.
    void MarkClickedRowPaid() override;
    std::string GetImportedValue(int row, const std::string& key) const;

    void DownloadTemplate();
    void Browse();
    void Import();
    void PayChecked();
    void OnRowClick();
    void OnCheckAll(bool ticked);

    // ---- for tests and the demo ----
    CUICListCtrl& List() { return list_; }
    CUIEdit& PathEdit() { return path_; }
    CUIButton& Button(int id);
    CUILabel& Label(int id);
    CProgressdlg& Progress() { return progress_; }
    bool importing() const { return importing_; }
    int clickedRow() const { return clicked_; }
    std::size_t importedRows() const { return rows_.size(); }
    double total(int id) const;
    // The error list's run, for tests: it gets the failed lines. Empty: the
    // list opens modally.
    std::function<void(const std::vector<std::string>&)> showErrors;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void EndWork() override {
        worker_.RequestStop();
        worker_.Join();
    }
    platform::JoiningThread* Worker() override { return &worker_; }
    bool OnInitDialog() override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    struct Outcome {
        std::string refusal;                   // a box to show, else nothing
        std::vector<std::string> failedLines;  // the error list
    };
    void RunImport(const platform::StopFlag& stop, const std::string& path);
    void AddOrders();
    void ImportDone();
    void OpenVoucher(int row);
    void SetTotal(CUILabel& label, const char* format, double value);

    CRemitdeskmaindlg* main_;
    CUICListCtrl list_;
    CUIEdit path_;
    CUILabel fileCaption_, amount_, fee_, smsFee_, total_, steps_;
    CUIButton browse_, import_, template_, bankLookup_, pay_, more_;
    CProgressdlg progress_;
    double amountTotal_ = 0, feeTotal_ = 0, smsTotal_ = 0, subTotal_ = 0;
    long long fen_[4] = {};  // the same in fen
    int clicked_ = -1;
    bool created_ = false;
    bool importing_ = false;

    // What the worker hands over.
    mutable std::mutex lock_;
    std::vector<remit::ImportedRow> rows_;          // the worker's until it ends
    std::vector<remit::UploadedOrder> arrived_;     // orders not yet listed
    Outcome outcome_;
    platform::JoiningThread worker_;  // last
};

#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "clientdb/sql.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "flatcombo/combo_box_xp.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "procureledger/procure_download.h"
#include "procureledger/procure_handling.h"
#include "widgets/date_controls.h"
#include "widgets/flat_controls.h"
#include "widgets/ui_list_ctrl.h"

// The procurement ledger's page: a child of the host window listing the
// stored procurement orders ten to a page, with search, paging, receipt
// handling (one or a batch, C0010 on a worker) and the voucher and card.
class CBeihxShowDlg : public platform::ui::Dialog {
public:
    CBeihxShowDlg(platform::ui::Window* parent, procure::Settings settings);
    ~CBeihxShowDlg() override;

    // Made hidden, as its template is: nothing is read until the host shows it
    // (after the download has made the table on a first run).
    bool CreateHidden();

    // ---- what tests and screenshots read ----
    CUICListCtrl& List() { return list_; }
    CComboBoxXP& FieldCombo() { return field_; }
    CComboBoxXP& StateCombo() { return state_; }
    CEditFlat& SearchEdit() { return text_; }
    CDateTimeCtrl& StartPicker() { return start_; }
    CDateTimeCtrl& EndPicker() { return end_; }
    platform::ui::Edit& PageEdit() { return pageEdit_; }
    platform::ui::Window* Control(int id) { return GetDlgItem(id); }
    std::string PageLabel() const { return pageText_; }
    int CurrentPage() const { return page_; }
    int PageCount() const { return pageCount_; }
    int Total() const { return total_; }
    bool Busy() const { return busy_; }
    // True while a state change is still being sent (tests).
    bool StateChangeRunning();
    const procure::BatchList& BatchList() const { return batch_; }
    // The voucher or card of an order (modal); tests replace it.
    std::function<void(int mode, const std::string& orderNo)> openVoucher;

    static constexpr std::uint32_t kStateDoneMessage = platform::ui::WM_USER + 0x2B1;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void CreatePagingBar();
    void LoadPage(int offset);
    void UpdatePageLabel();
    void EnablePagingButtons();
    void OnFieldChange();
    void OnSearch();
    void OnGo();
    void OnRowClick();
    void OnRowDoubleClick();
    void OnCheckAll(bool ticked);
    void OnBatch();
    void OpenVoucher(int mode, const std::string& orderNo);
    // C0010 on the worker; the outcome comes back as kStateDoneMessage.
    void StartStateChange(const std::string& request, bool batch, int row, const std::string& orderNo);
    void FinishStateChange();
    void SetBusy(bool busy);

    procure::Settings settings_;
    CUIButton back_, batchButton_, searchButton_;
    CUIButton first_, prev_, next_, last_, go_;
    platform::ui::Static searchLabel_;
    CComboBoxXP field_, state_;
    CEditFlat text_;
    CDateTimeCtrl start_, end_;
    CUILabel to_, pageLabel_;
    platform::ui::Edit pageEdit_;
    CUICListCtrl list_;
    std::string pageText_ = "第 1 页 共 0 页 | 共 0 条";
    bool creating_ = false;  // the layer shows a new modeless window; not a showing

    int total_ = 0;
    int page_ = 1;
    int pageCount_ = 0;
    clientdb::sql::Condition filter_;
    procure::BatchList batch_;

    bool busy_ = false;
    bool pendingBatch_ = false;
    int pendingRow_ = -1;
    std::string pendingOrder_;
    std::mutex replyLock_;
    procure::StateReply reply_;
    platform::JoiningThread worker_;  // last: joined before the controls go
};

#pragma once

#include <memory>
#include <string>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "flatcombo/combo_box_xp.h"
#include "handoff.h"
#include "list_page.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "remitdesk/payout_query.h"
#include "widgets/date_controls.h"
#include "widgets/flat_controls.h"

class CRemitdeskmaindlg;
class CRemitdeskpzdlg;

// The merchant's payout orders, twelve a page, filtered by one field at a
// time, with the page's total. A row's button opens its voucher; unpaid rows
// can be checked and handed to the batch review page (批量付款). Requests run
// on a worker while the payout window is busy; the page is filled on the UI
// thread.
class CRemitdeskfkcxdlg : public CRemitdeskListPage {
public:
    static constexpr int kField = 8003, kText = 8002, kPeriod = 8004, kStatus = 8114, kSearch = 8005,
                         kTotalCaption = 13126, kTotal = 13127, kBatch = 1178;
    static constexpr std::uint32_t kQueryDone = platform::ui::WM_USER + 0x3E0;

    explicit CRemitdeskfkcxdlg(CRemitdeskmaindlg* main);
    ~CRemitdeskfkcxdlg() override;

    void SetVoucher(CRemitdeskpzdlg* voucher) { voucher_ = voucher; }

    // 查询: the filter from the controls, page 1.
    void Search();
    // The current page and filter, on a worker.
    void Query();
    // SetAction kind 0: page 1 of that order number; its voucher opens when found.
    void ShowOrder(const std::string& orderNo);
    void SearchOrder(const std::string& orderNo) override;
    void OpenVoucher(int row, int origin);
    // The checked unpaid rows to the batch review page.
    void HandOver();
    // The voucher opened from this page paid its order.
    void MarkRowPaid();

    void OnTabEntered() override;

    bool busy() const { return busy_; }
    bool searched() const { return searched_; }
    int clickedRow() const { return clickedRow_; }
    const remit::QueryFilter& filter() const { return filter_; }
    // The last hand-over, for tests.
    const remit::BatchHandOver& handOver() const { return handOver_; }
    CComboBoxXP& Field() { return field_; }
    CComboBoxXP& StatusCombo() { return status_; }
    platform::ui::ComboBox& Period() { return period_; }
    CEditFlat& Text() { return text_; }
    CDatepanter& Dates() { return dates_; }
    CUILabel& Total() { return total_; }
    CUIButton& SearchButton() { return search_; }
    CUIButton& BatchButton() { return batch_; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void EndWork() override { worker_.Join(); }
    platform::JoiningThread* Worker() override { return &worker_; }
    bool OnInitDialog() override;
    void OnSize(unsigned type, int cx, int cy) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void EmptyList() override;
    void RunQuery() override { Query(); }
    void OnEnter() override { Search(); }
    platform::ui::Hwnd SearchBox() const override { return text_.GetSafeHwnd(); }
    void OnRowClick(int item, int column, const platform::ui::Point& pt) override;

private:
    void InitList();
    void OnFieldChanged();
    void OnPeriodChanged();
    void QueryDone();
    void OnCheckAll(bool ticked);

    CRemitdeskpzdlg* voucher_ = nullptr;
    bool busy_ = false, searched_ = false, openFirst_ = false;
    int clickedRow_ = -1;
    remit::QueryFilter filter_;
    std::string pendingOrder_;
    remit::BatchHandOver handOver_;
    CComboBoxXP field_, status_;
    platform::ui::ComboBox period_;
    CEditFlat text_;
    CDatepanter dates_;
    CUIButton search_, batch_;
    CUILabel totalCaption_, total_;

    Handoff<remit::PayoutPage> page_;
    platform::JoiningThread worker_;  // last: joined before the controls go
};

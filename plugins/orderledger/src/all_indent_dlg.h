#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "all_indent_choose_list.h"
#include "auto_combox2.h"
#include "clientdb/client_db.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "orderledger/order_download.h"
#include "orderledger/order_views.h"
#include "order_opener.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "widgets/date_controls.h"

// A reminder count: red, a hand over it, a click opens its view.
class CCountLink : public CUILabel {
protected:
    bool OnSetCursor(platform::ui::Hwnd wnd, unsigned hitTest, unsigned message) override;
};

// The order ledger's window: a child of the host window listing the stored
// orders eleven to a page, with the filter, search and paging bars, the
// column chooser, the manual refresh, pay and view buttons over the rows and
// the reminder line of this week's unpaid and unaudited orders.
class CAllIndentDlg : public platform::ui::Dialog {
public:
    static constexpr int kRows = orders::kPageRows;

    CAllIndentDlg(platform::ui::Window* parent, platform::ui::Hwnd hostWindow, orders::Settings settings,
                  std::function<std::time_t()> clock = [] { return std::time(nullptr); });
    ~CAllIndentDlg() override;

    // Opens the order of grid row `row` (0 .. 10), or the pending web order
    // when there is one, for viewing or paying; a paying opening reloads
    // page 1 of the view.
    void OpenOrder(int row, bool pay);
    void SetPendingWebOrder(std::string orderNo) { webOrder_ = std::move(orderNo); }
    // What opening does with the order (the viewer's road, or the host's).
    std::function<void(const OrderToOpen& order)> openOrder;
    // WM_PAY_SAVED_ORDER from the viewer: its amounts and its goods page.
    std::function<void(const std::string& amounts, platform::ui::Hwnd goodsPage)> payOrder;
    // The manual refresh's two dialogs; tests answer them.
    struct RefreshAnswer {
        bool ok = false;
        std::string range, start, end, state;
    };
    std::function<RefreshAnswer()> runRefreshFilter;
    std::function<void(const orders::Request&)> runDownload;

    // ---- what tests and screenshots read ----
    orders::OrderViews& Views() { return views_; }
    platform::ui::Grid& Grid() { return grid_; }
    CUIButton& PayButton(int row) { return pay_[row]; }
    CUIButton& ViewButton(int row) { return view_[row]; }
    CAllIndentChooseList& Chooser() { return chooser_; }
    bool ChooserShown() const { return chooserShown_; }
    CAutoCombox2& PeriodList() { return period_; }
    CAutoCombox2& FieldList() { return field_; }
    platform::ui::ComboBox& ValueList() { return value_; }
    platform::ui::Edit& SearchText() { return text_; }
    CDateTimeCtrl& StartPicker() { return start_; }
    CDateTimeCtrl& EndPicker() { return end_; }
    platform::ui::Edit& PageEdit() { return pageEdit_; }
    platform::ui::Window* Control(int id) { return GetDlgItem(id); }
    bool StoreOpen() const { return db_.IsOpen(); }
    // The columns shown, by header.
    bool ColumnShown(const std::string& header) const;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;  // Enter: search or GO by the focus
    void OnCancel() override {}
    void OnShowWindow(bool show, unsigned status) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void CreateGrid();
    void CreateBars();
    void FillGrid();
    void ApplyColumns(const int* states);
    void ShowPageTexts();
    void UpdateReminder();
    void Apply(const orders::Outcome& outcome);
    void Box(const std::string& text);
    // Keys before the controls get them: Tab on the 列表项 button.
    bool PreTranslate(const platform::ui::Message& msg);
    void OnPeriodChosen();
    void OnFieldChosen();
    void OnSearch();
    void OnRefresh();
    void OnGo();
    void OnListButton(bool click);
    void OnGridClick();
    bool OpenStore();
    void CloseStore();

    platform::ui::Hwnd host_;
    orders::Settings settings_;
    std::function<std::time_t()> clock_;
    clientdb::CClientDb db_;
    orders::OrderViews views_;
    int refreshFilter_ = 0;
    std::string webOrder_;

    platform::ui::Static periodLabel_, searchLabel_, to_, pageText_, pageNumber_, di_, ye_;
    CAutoCombox2 period_, field_;
    platform::ui::Edit text_, pageEdit_;
    platform::ui::ComboBox value_;
    CDateTimeCtrl start_, end_;
    CUIButton search_, refresh_, listButton_, back_, first_, prev_, next_, last_, go_;
    platform::ui::Grid grid_;
    std::array<CUIButton, kRows> pay_, view_;
    std::array<int, 23> designWidths_{};
    CUILabel reminderText_[4];  // 1247, 1249, 1250, 1252
    CCountLink unpaidCount_, unauditedCount_;  // 1248, 1251
    CAllIndentChooseList chooser_;
    bool chooserShown_ = false;
};

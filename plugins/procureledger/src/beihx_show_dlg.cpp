/*
 * Shows the stored procurement orders page by page and lets the user search them, open a voucher
 * or mark orders as processed. Search, paging and showing the page all meet in LoadPage, which
 * reads the table through filter_ and refreshes page_, pageCount_ and total_ for the label and
 * buttons. A state change runs on a worker: StartStateChange locks the controls and posts the
 * request, and the worker's closing message brings FinishStateChange back on the window's thread.
 * That method alone writes the new states to the table and unlocks the controls.
 */
#include "beihx_show_dlg.h"

#include "base/debug_out.h"
#include "base/plugin_abi.h"
#include "clientdb/client_db.h"
#include "platform/ui/dc.h"
#include "procureledger/procure_paging.h"
#include "show_pingzheng_dlg.h"
#include "widgets/plugin_helpers.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;
using clientdb::sql::Condition;

namespace {

constexpr int kBack = 14002, kBatch = 34736, kSearch = 25564, kField = 34731, kText = 34735, kState = 34732;
constexpr int kStart = 1003, kEnd = 1004, kTo = 1005, kList = 1000;
constexpr int kPageLabel = 1180, kFirst = 1102, kPrev = 1103, kNext = 1104, kLast = 1105, kPageEdit = 1179,
              kGo = 1106;
constexpr std::uint32_t ES_NUMBER = 0x2000;

// The common look of the search, batch and paging buttons; the back button is set up separately
// with its own bitmap.
void SkinButton(CUIButton& b) {
    b.SetBitmaps(1005, 1004, 1006, 1003, false);
    b.SetFontHeight(12);
    b.SetCursors(ui::LoadCursorResource(1002), ui::LoadCursorResource(1001));
}

}  // namespace

CBeihxShowDlg::CBeihxShowDlg(ui::Window* parent, procure::Settings settings)
    : Dialog(parent), settings_(std::move(settings)) {
    // A child page of the host window, hidden until ShowDialog shows it.
    SetTemplate("", ui::WS_CHILD, {871, 409});
    SetTemplateFont("宋体", 10);
}

CBeihxShowDlg::~CBeihxShowDlg() {
    // The worker writes to reply_ and locks replyLock_, so it has to end before the members are
    // destroyed.
    if (worker_.joinable()) worker_.Join();
}

// The page lives in the library's static state, which goes at the unload
// after the objects made later (the log among them): a state change still in
// flight ends here, when the host destroys its windows before the unload.
void CBeihxShowDlg::OnDestroy() {
    if (worker_.joinable()) worker_.Join();
    Dialog::OnDestroy();
}

// A wait of zero makes this a poll that does not hold up the window. A false result does not mean
// that the reply has been applied: busy_ stays set until FinishStateChange has run.
bool CBeihxShowDlg::StateChangeRunning() {
    return worker_.joinable() && !worker_.JoinFor(std::chrono::milliseconds(0));
}

bool CBeihxShowDlg::OnInitDialog() {
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP;
    back_.Create("<<返回", child, MapDialogRect({2, 1, 2 + 33, 1 + 13}), this, kBack);
    back_.SetBitmaps(1000, 1000, 1000, 1000, false);
    back_.SetCaption("<<返回", 0);
    back_.SetFontHeight(12);
    back_.SetCursors(ui::LoadCursorResource(1002), ui::LoadCursorResource(1001));
    batchButton_.Create("批量付款处理", child, MapDialogRect({2, 17, 2 + 45, 17 + 13}), this, kBatch);
    batchButton_.SetCaption("批量付款处理", 0);
    SkinButton(batchButton_);
    searchLabel_.Create("搜索:", ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect({173, 19, 173 + 21, 19 + 12}), this);
    field_.CreateFromTemplate(child | ui::CBS_DROPDOWNLIST, MapDialogRect({197, 18, 197 + 65, 18 + 12}), this, kField);
    text_.Create(ui::WS_CHILD | ui::WS_TABSTOP | ui::WS_BORDER, MapDialogRect({118, 6, 118 + 125, 6 + 12}), this, kText);
    state_.CreateFromTemplate(ui::WS_CHILD | ui::WS_TABSTOP | ui::CBS_DROPDOWNLIST, MapDialogRect({266, 34, 266 + 121, 34 + 12}),
                  this, kState);
    start_.Create(ui::WS_CHILD | ui::WS_TABSTOP, MapDialogRect({265, 17, 265 + 58, 17 + 15}), this, kStart);
    end_.Create(ui::WS_CHILD | ui::WS_TABSTOP, MapDialogRect({332, 17, 332 + 58, 17 + 15}), this, kEnd);
    to_.Create("至", ui::WS_CHILD, MapDialogRect({324, 21, 324 + 8, 21 + 8}), this, kTo);
    to_.SetLabelText("至", "");
    searchButton_.Create("搜索", child, MapDialogRect({393, 18, 393 + 27, 18 + 12}), this, kSearch);
    searchButton_.SetCaption("搜索", 0);
    SkinButton(searchButton_);

    // The list: its frame 8 pixels below the batch button, the list inside.
    const int top = batchButton_.GetWindowRect().bottom - GetWindowRect().top + 8;
    list_.Create(this, {2, top, 2 + 790, top + 293}, kList);
    list_.SetListRect(2, top, 790, 293);
    list_.SetHeaderHeight(30);
    list_.SetRowHeight(26);
    list_.LoadOpButtonImages(1005, 1005, 1003);
    list_.AddColumn("OPBUTTON", "操作", 148, kListButtons, true, false);
    list_.AddColumn("OrderNo", "订单号", 102, kListText, true, false);
    list_.AddColumn("Amount", "收款金额", 85, kListText, true, false);
    list_.AddColumn("CaigsName", "采购商名称", 130, kListText, true, false);
    list_.AddColumn("PayStatus", "付款状态", 65, kListText, true, false);
    list_.AddColumn("ClearStatus", "清算标识", 65, kListText, true, false);
    list_.AddColumn("OrderStatus", "订单处理", 65, kListText, true, false);
    list_.AddColumn("OrderTime", "下单时间", 100, kListText, true, false);
    const struct {
        const char *key, *value, *text;
    } codes[] = {{"PayStatus", "0", "未付款"},   {"PayStatus", "1", "已付款"},   {"ClearStatus", "0", "未清算"},
                 {"ClearStatus", "1", "已清算"}, {"OrderStatus", "0", "未处理"}, {"OrderStatus", "1", "已处理"}};
    // The table stores codes and the list shows words for them. OnRowClick, OnCheckAll and OnBatch
    // work with the codes "0" and "1", not with the words.
    for (const auto& c : codes) list_.AddValueText(c.key, c.value, c.text);
    for (int column : {3, 5, 6, 7}) list_.SetColumnFormat(column, ui::DT_CENTER);
    list_.SetColumnFormat(4, ui::DT_LEFT);
    // The blue column is the one that answers a double click; OnRowDoubleClick tests for the same
    // number 4.
    list_.SetColumnTextColor(4, ui::Rgb(0, 0, 255));
    list_.ApplyColumns();
    list_.EnableCheckColumn(true, 0);
    // Directs clicks in the list to this window, where WindowProc receives them.
    list_.SetNotifyWnd(GetSafeHwnd());

    const struct {
        const char *key, *text;
    } fields[] = {{"OrderStatus", "处理状态"},
                  {"CaigsName", "采购商名称"},
                  {"OrderNo", "订单号"},
                  {"OrderTime", "下单时间"},
                  {"AllOrder", "所有订单"}};
    // The keys are the strings that OnFieldChange and BuildSearchFilter compare against, so a key
    // renamed here must be renamed there. The texts are for display only.
    for (const auto& f : fields) field_.AddItem(f.key, f.text);
    // These keys go unchanged into the filter on orderstatues, so they must equal the codes stored
    // in the table.
    state_.AddItem("0", "未处理");
    state_.AddItem("1", "已处理");
    text_.ShowWindow(ui::SW_SHOW);

    CreatePagingBar();
    // Dates from 1970-01-01 up to today.
    for (CDateTimeCtrl* picker : {&start_, &end_})
        if (CMonthCalCtrl* calendar = picker->Calendar())
            calendar->SetRange({1970, 1, 1}, CalendarDate::Today());
    return true;
}

void CBeihxShowDlg::CreatePagingBar() {
    const std::uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE;
    // This rectangle is repeated in UpdatePageLabel, which repaints the same area.
    pageLabel_.Create("", style, {330, 380, 520, 400}, this, kPageLabel);
    pageLabel_.SetLabelText(pageText_, "");
    const struct {
        CUIButton* button;
        int id;
        const char* text;
        ui::Rect rect;
    } buttons[] = {{&first_, kFirst, "首页", {519, 380, 559, 402}},
                   {&prev_, kPrev, "上一页", {567, 380, 607, 402}},
                   {&next_, kNext, "下一页", {615, 380, 655, 402}},
                   {&last_, kLast, "尾页", {660, 380, 700, 402}}};
    for (const auto& b : buttons) {
        b.button->Create(b.text, style, b.rect, this, b.id);
        b.button->SetCaption(b.text, 0);
        SkinButton(*b.button);
    }
    const std::uint32_t editStyle = style | ui::WS_BORDER | ui::WS_TABSTOP | ES_NUMBER;
    DebugOutLine(std::to_string(editStyle));
    pageEdit_.Create("", editStyle, {705, 380, 750, 400}, this, kPageEdit);
    // An empty text passes, so the box can be cleared; a sign or a blank does not.
    pageEdit_.SetValidator([](const std::string& t) { return t.find_first_not_of("0123456789") == std::string::npos; });
    go_.Create("Go", style, {753, 380, 793, 400}, this, kGo);
    go_.SetCaption("Go", 0);
    SkinButton(go_);
}

// Takes a row offset, not a page number. Offset 0 also sets page_ to 1; for another offset the
// caller must have set page_ to match. The label and the paging buttons are left to the caller,
// which has to refresh them afterwards because the counts may have changed.
void CBeihxShowDlg::LoadPage(int offset) {
    list_.DeleteAllRows();
    list_.ClearRowButtons();
    if (offset == 0) page_ = 1;
    std::vector<clientdb::ProcureOrderRecord> rows;
    {
        CClientDb db;
        if (db.Open(procure::StorePath(settings_.programDir))) {
            // Counted again at each load, so the number of pages follows the filter and changes in
            // the table. If the store cannot be opened, the list stays empty and the total is 0.
            total_ = db.CountRows("bhxorderinfo", filter_);
            db.GetProcureOrdersPage(rows, offset, filter_);
        } else {
            total_ = 0;
        }
    }
    // A negative count is treated as no rows.
    if (total_ < 0) total_ = 0;
    pageCount_ = procure::PageCount(total_);
    for (const auto& r : rows) {
        list_.SetPendingValue("OrderNo", r.orderno);
        list_.SetPendingValue("Amount", r.amount);
        list_.SetPendingValue("CaigsName", r.cgsname);
        list_.SetPendingValue("PayStatus", r.paystatus);
        list_.SetPendingValue("ClearStatus", r.clearstatues);
        list_.SetPendingValue("OrderStatus", r.orderstatues);
        list_.SetPendingValue("OrderTime", r.ordertime);
        list_.SetPendingValue("OPBUTTON", "收款处理/交易凭证");
        // The row is not added yet, so the present row count is the index it is about to get: with
        // 3 rows in the list, the new one will be row 3. Asking after AddRow would hit the wrong
        // row.
        if (r.orderstatues == "1") list_.DisableRowButton(list_.GetRowCount());
        list_.AddRow(0, true);
    }
}

void CBeihxShowDlg::UpdatePageLabel() {
    char text[96];
    std::snprintf(text, sizeof text, "第 %d 页 共 %d 页 | 共 %d 条", page_, pageCount_, total_);
    pageText_ = text;
    pageLabel_.SetLabelText(pageText_, "");
    // The label has a transparent background, so the window beneath it must be repainted to remove
    // the old text.
    const ui::Rect r{330, 380, 520, 400};
    InvalidateRect(&r, true);
}

// First and previous share one flag, next and last another. The flags come from page_ and
// pageCount_, so this belongs after LoadPage.
void CBeihxShowDlg::EnablePagingButtons() {
    const procure::PagingButtons b = procure::EnabledButtons(page_, pageCount_);
    first_.EnableWindow(b.firstPrev);
    prev_.EnableWindow(b.firstPrev);
    next_.EnableWindow(b.nextLast);
    last_.EnableWindow(b.nextLast);
    go_.EnableWindow(b.go);
}

bool CBeihxShowDlg::CreateHidden() {
    // Creating the window can itself raise show events. The flag makes OnShowWindow ignore them,
    // so no orders are read until the page is really shown.
    creating_ = true;
    const bool made = CreateModeless();
    if (made) ShowWindow(ui::SW_HIDE);
    creating_ = false;
    return made;
}

void CBeihxShowDlg::OnShowWindow(bool show, unsigned) {
    Default();
    if (creating_) return;
    if (!show) {
        // Leaving the page drops the search, so the next visit starts with page 1 of all orders.
        page_ = 1;
        pageCount_ = 0;
        filter_ = Condition();
        return;
    }
    // The load comes first because the label and the buttons read the counts it sets.
    LoadPage(0);
    UpdatePageLabel();
    EnablePagingButtons();
    const ui::Rect field = [this] {
        ui::Rect r = field_.GetWindowRect();
        ScreenToClient(r);
        return r;
    }();
    const ui::Rect stateClient = state_.GetClientRect();
    // The state list and the text box share one place to the right of the field list;
    // OnFieldChange shows at most one of them at a time.
    state_.MoveWindow(field.right + 5, field.top, stateClient.Width(), stateClient.Height());
    text_.MoveWindow(field.right + 5, field.top, stateClient.Width(), stateClient.Height());
    pageEdit_.SetWindowText("");
    // Starts with no field chosen and the text box visible, which matches the hidden state list
    // and date pickers below.
    field_.SetCurSel(-1);
    text_.ShowWindow(ui::SW_SHOW);
    text_.SetWindowText("");
    for (ui::Window* w : std::initializer_list<ui::Window*>{&state_, &start_, &end_, &to_}) w->ShowWindow(ui::SW_HIDE);
}

void CBeihxShowDlg::OnFieldChange() {
    const std::string key = field_.GetSelectedKey();
    const bool state = key == "OrderStatus";
    const bool dates = key == "OrderTime";
    // The text box is the default, so it also appears for "AllOrder", whose search does not read
    // it.
    const bool text = !state && !dates;
    state_.ShowWindow(state ? ui::SW_SHOW : ui::SW_HIDE);
    // Selects the first state, so a search by state has a value without a further choice.
    if (state) state_.SetCurSel(0);
    text_.ShowWindow(text ? ui::SW_SHOW : ui::SW_HIDE);
    if (text) text_.SetWindowText("");
    for (ui::Window* w : std::initializer_list<ui::Window*>{&start_, &end_, &to_})
        w->ShowWindow(dates ? ui::SW_SHOW : ui::SW_HIDE);
}

void CBeihxShowDlg::OnSearch() {
    procure::SearchInput in;
    in.field = field_.GetSelectedKey();
    in.text = text_.GetWindowText();
    in.state = state_.GetSelectedKey();
    // A picker without a date leaves the text empty, which BuildSearchFilter treats as an
    // incomplete range and answers with Kept.
    if (!start_.GetTime().IsNull()) in.start = start_.GetTime().Text();
    if (!end_.GetTime().IsNull()) in.end = end_.GetTime().Text();
    // filter_ is passed in directly and is altered only on Changed. The other outcomes return
    // before the load, so list, page and filter still belong together.
    switch (procure::BuildSearchFilter(in, filter_)) {
        case procure::SearchOutcome::NoSelection:
        case procure::SearchOutcome::Kept:
            return;
        case procure::SearchOutcome::BadRange:
            ShowHintMessage(GetSafeHwnd(), "日期选择有误，请重新选择", 1);
            return;
        case procure::SearchOutcome::Changed:
            break;
    }
    // Starts again at page 1, since the old page number may not exist under the new filter.
    LoadPage(0);
    EnablePagingButtons();
    UpdatePageLabel();
}

void CBeihxShowDlg::OnGo() {
    const procure::GoStep step = procure::EvaluateGo(pageEdit_.GetWindowText(), page_, pageCount_);
    if (step.load) {
        page_ = step.page;
        // Offset of the page's first row: page 1 gives 0, page 3 gives twice kRowsPerPage.
        LoadPage(procure::kRowsPerPage * page_ - procure::kRowsPerPage);
        EnablePagingButtons();
    }
    if (step.label) UpdatePageLabel();
}

bool CBeihxShowDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    // While a change is running, commands are swallowed here as well as by the disabled controls;
    // going back remains possible.
    if (busy_ && id != kBack) return true;  // a C0010 is on its way
    switch (id) {
        case kBack:
            // Posted to the host, which does the switching; this page does not close itself.
            if (code == ui::BN_CLICKED) ui::PostMessage(GetParentHwnd(), WM_HOST_OPENMODULE, 9, 0);
            return true;
        case kFirst:
        case kPrev:
        case kNext:
        case kLast: {
            if (code != ui::BN_CLICKED) return true;
            const int old = page_;
            if (id == kFirst) page_ = 1;
            if (id == kPrev) page_ = std::max(1, page_ - 1);
            // The target is kept within the known pages: next on page 5 of 5 stays on 5 and
            // reloads it. With no orders pageCount_ is 0, and the inner max keeps the page at 1.
            if (id == kNext) page_ = std::min(std::max(pageCount_, 1), page_ + 1);
            if (id == kLast) page_ = std::max(pageCount_, 1);
            (void)old;
            LoadPage(id == kFirst ? 0 : procure::kRowsPerPage * (page_ - 1));
            if (id == kFirst) page_ = 1;
            EnablePagingButtons();
            UpdatePageLabel();
            return true;
        }
        case kGo:
            if (code == ui::BN_CLICKED) OnGo();
            return true;
        case kBatch:
            if (code == ui::BN_CLICKED) OnBatch();
            return true;
        case kSearch:
            if (code == ui::BN_CLICKED) OnSearch();
            return true;
        case kField:
            if (code == ui::CBN_SELCHANGE) OnFieldChange();
            return true;
        default:
            return Dialog::OnCommand(id, code, control);
    }
}

// Button 1 starts a state change for the clicked row, button 2 opens its voucher. Clicks outside
// the rows or beside the buttons are ignored.
void CBeihxShowDlg::OnRowClick() {
    const ui::Point pt = list_.GetLastClickPoint();
    const auto [item, column] = list_.HitTestCell(pt);
    if (item < 0 || column < 0 || item >= list_.GetRowCount()) return;
    const int button = list_.HitTestButton(item, column, pt.x, pt.y);
    if (button != 1 && button != 2) return;
    const std::string orderNo = list_.GetItemValue(item, "OrderNo");
    const std::string state = list_.GetItemValue(item, "OrderStatus");
    // Handled before the state is tested, so the voucher of a processed order can still be opened.
    if (button == 2) return OpenVoucher(1, orderNo);
    if (state == "1" || list_.IsRowButtonDisabled(item)) return;
    // The request carries the state as it is now in the row. The row index and order number are
    // kept so that FinishStateChange can find the row again.
    StartStateChange(procure::BuildSingleStateRequest(orderNo, state), false, item, orderNo);
}

void CBeihxShowDlg::OnRowDoubleClick() {
    const auto [item, column] = list_.HitTestCell(list_.GetLastClickPoint());
    if (item < 0 || item >= list_.GetRowCount() || column != 4) return;
    OpenVoucher(0, list_.GetItemValue(item, "OrderNo"));
}

// Sets every row of the loaded page, not just the unprocessed ones: a processed row loses its tick
// even when all are being ticked, so it cannot enter a batch this way.
void CBeihxShowDlg::OnCheckAll(bool ticked) {
    for (int row = 0; row < list_.GetRowCount(); ++row) {
        std::string state = list_.GetItemValue(row, "OrderStatus");
        // A state made only of blanks becomes empty here: npos erases everything, and npos + 1
        // wraps to 0 in the next line, which is harmless on an empty string.
        state.erase(0, state.find_first_not_of(' '));
        state.erase(state.find_last_not_of(' ') + 1);
        list_.SetCheck(row, state == "0" && ticked);
    }
}

void CBeihxShowDlg::OnBatch() {
    // Kept as a member because FinishStateChange matches the reply against it later. Only ticked
    // rows of the loaded page are taken, and with none ticked no request is sent.
    batch_.clear();
    for (int row = 0; row < list_.GetRowCount(); ++row)
        if (list_.GetCheck(row)) batch_.emplace_back(list_.GetItemValue(row, "OrderNo"), "0");
    if (batch_.empty()) return;
    const std::string text = procure::BuildBatchStateRequest(batch_);
    DebugOutLine(text);
    // A batch belongs to no single row, so the row is -1 and the order number empty.
    StartStateChange(text, true, -1, {});
}

void CBeihxShowDlg::SetBusy(bool busy) {
    busy_ = busy;
    list_.EnableWindow(!busy);
    for (CUIButton* b : {&batchButton_, &searchButton_}) b->EnableWindow(!busy);
    if (busy) {
        for (CUIButton* b : {&first_, &prev_, &next_, &last_, &go_}) b->EnableWindow(false);
    } else {
        // The paging buttons are not simply all enabled again; which of them apply depends on the
        // current page.
        EnablePagingButtons();
    }
}

void CBeihxShowDlg::StartStateChange(const std::string& request, bool batch, int row, const std::string& orderNo) {
    // A finished thread must still be joined before worker_ is given a new one.
    if (worker_.joinable()) worker_.Join();
    // The controls are locked and the pending values stored before the thread starts, so the reply
    // cannot meet a half-prepared state.
    SetBusy(true);
    pendingBatch_ = batch;
    pendingRow_ = row;
    pendingOrder_ = orderNo;
    const ui::Hwnd self = GetSafeHwnd();
    // Address and timeout are copied for the worker, so it does not read settings_ while it runs.
    // The reply is the one member it writes, under replyLock_.
    const std::string url = settings_.url;
    const int timeout = settings_.timeoutSeconds;
    worker_ = platform::JoiningThread([this, self, url, request, batch, timeout](const platform::StopFlag&) {
        procure::StateReply r = procure::PostStateChange(url, request, batch, timeout);
        {
            std::lock_guard<std::mutex> hold(replyLock_);
            reply_ = std::move(r);
        }
        // Posted after the reply is stored, so the window's thread finds it complete.
        ui::PostMessage(self, kStateDoneMessage, 0, 0);
    });
}

void CBeihxShowDlg::FinishStateChange() {
    // The message is the worker's last step, so this wait is short.
    if (worker_.joinable()) worker_.Join();
    procure::StateReply r;
    {
        std::lock_guard<std::mutex> hold(replyLock_);
        r = reply_;
    }
    SetBusy(false);
    if (!r.warning.empty()) ShowHintMessage(GetSafeHwnd(), r.warning, 1);
    // A single change reports a failure with the general box, after the warning if there is one. A
    // batch shows the warning alone, and outcomes without a warning text pass without a box.
    if (!pendingBatch_) {
        if (!r.ok()) {
            ShowHintMessage(GetSafeHwnd(), "服务器返回数据有误", 2);
            return;
        }
        {
            CClientDb db;
            // The table is written only after the server has accepted the change, so a refused
            // order keeps its old state.
            if (db.Open(procure::StorePath(settings_.programDir)))
                db.UpdateField("bhxorderinfo", "orderstatues", "1", Condition::Eq("orderno", pendingOrder_));
        }
        // The row may have moved while the request ran only if the page was
        // reloaded, which the busy state prevents.
        if (pendingRow_ >= 0 && list_.GetItemValue(pendingRow_, "OrderNo") == pendingOrder_) {
            // The row is updated in place, without reading the page again; its first button is
            // disabled just as LoadPage does for processed orders.
            list_.SetItemValue(pendingRow_, "OrderStatus", "1", "已处理");
            list_.DisableRowButton(pendingRow_);
            list_.SetStoredValue(pendingRow_, "OrderStatus", "1");
            list_.Invalidate(true);
        }
        return;
    }
    if (!r.ok()) return;
    {
        CClientDb db;
        // Only the states named in the reply are stored. An order that was sent but is not named
        // there keeps its old state.
        if (db.Open(procure::StorePath(settings_.programDir))) procure::ApplyBatchStates(db, batch_, r.batchCode);
    }
    // Reads the current page again, so the rows show what the table now holds.
    LoadPage(procure::kRowsPerPage * page_ - procure::kRowsPerPage);
}

void CBeihxShowDlg::OpenVoucher(int mode, const std::string& orderNo) {
    // When the openVoucher callback is set, it takes the place of the dialog and receives the same
    // mode and order number.
    if (openVoucher) return openVoucher(mode, orderNo);
    CShowPingZhengDlg dlg(this, settings_.programDir);
    // The mode is 0 after a double click on column 4 and 1 after a click on the voucher button.
    dlg.SetMode(mode);
    dlg.SetOrderNo(orderNo);
    dlg.DoModal();
}

ui::LResult CBeihxShowDlg::WindowProc(const ui::Message& msg) {
    if (msg.id == WM_NOTIFY && int(msg.wParam) == kList) {
        if (busy_) return 0;
        // lParam holds the notification code itself here, not a pointer to a notification
        // structure.
        if (msg.lParam == NM_CLICK) OnRowClick();
        if (msg.lParam == NM_DBLCLK) OnRowDoubleClick();
        return 0;
    }
    if (msg.id == WM_LIST_CHECKALL) {
        if (!busy_) OnCheckAll(msg.lParam == 1);
        return 0;
    }
    // Must not depend on busy_, since handling this message is what ends the busy state.
    if (msg.id == kStateDoneMessage) {
        FinishStateChange();
        return 0;
    }
    return Dialog::WindowProc(msg);
}

bool CBeihxShowDlg::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    return true;
}

void CBeihxShowDlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    ui::LogFont lf;
    lf.lfHeight = 12;
    lf.lfWeight = ui::FW_NORMAL;
    lf.SetFaceName("宋体");
    dc.SelectObject(ui::Font(lf));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(255, 102, 0));
    ui::Rect back = back_.GetWindowRect();
    ScreenToClient(back);
    // Placed relative to the back button, so the text follows if that button is moved or resized.
    dc.TextOut(back.right + 10, back.top + 3, "当前位置:收款处理>>");
}

std::optional<ui::Brush> CBeihxShowDlg::OnCtlColor(ui::Dc& dc, ui::Window*, unsigned ctlColor) {
    // Statics are drawn without a background so that the white page shows through; other controls
    // keep their defaults.
    if (ctlColor != ui::CTLCOLOR_STATIC) return std::nullopt;
    dc.SetBkMode(ui::TRANSPARENT);
    return ui::Brush::Hollow();
}

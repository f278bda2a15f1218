/*
 * Shows one book of counterparties as a paged list, payees when bookKind_ is 0 and payers when it
 * is 1. A query or a deletion copies what it needs from the page, sets busy_, and runs on worker_.
 * The worker leaves its result in members guarded by lock_ and posts a message, and WindowProc
 * hands that to QueryDone or DeleteDone on the UI thread, which alone touches the list. busy_
 * stays set from the start of a request to its done handler, so requests do not overlap. Row
 * buttons read the record back from the list's cells, hidden columns included.
 */
#include "book_page.h"

#include <algorithm>

#include "base/daily_log.h"
#include "maindlg.h"
#include "payee_dlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/local_data.h"
#include "remitdesk_state.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {

// One list column with its title and width in either book. The key is the name under which
// QueryDone writes the cell and the row actions read it, so a renamed key has to change in those
// places too.
struct BookColumn {
    const char* key;
    const char* payeeTitle;
    const char* payerTitle;
    int payeeWidth, payerWidth;
    bool shown;
};
// The columns with shown false carry record data and no visible text: ID names the record to
// delete, and ProvId, CityId, NomBankId and BankId feed the edit dialog and the entry page.
// Dropping one because it is hidden would break those actions.
constexpr BookColumn kBookColumns[] = {
    {"OPBUTTON", "操作", "操作", 150, 115, true},      {"Name", "开户名称", "开户名称", 80, 86, true},
    {"Account", "收款账户", "付款账户", 130, 140, true}, {"areaname", "地区", "地区", 78, 85, true},
    {"Bankname", "开户银行", "开户银行", 190, 191, true}, {"BankId", "银行行号", "银行行号", 0, 0, false},
    {"Phone", "手机号码", "手机号码", 90, 100, true},    {"ID", "ID", "ID", 0, 0, false},
    {"ProvId", "省份", "省份", 0, 0, false},             {"CityId", "城市", "城市", 0, 0, false},
    {"NomBankId", "收款行别", "付款行别", 0, 0, false},  {"Remark", "备注", "备注", 100, 100, false},
};

// Any kind but 1 counts as the payee book, the same rule by which the constructor sets bookKind_.
CRemitdeskPage::Kind PageKind(int kind) {
    return kind == 1 ? CRemitdeskPage::PayerBook : CRemitdeskPage::PayeeBook;
}

}  // namespace

CRemitdeskBookPage::CRemitdeskBookPage(CRemitdeskmaindlg* main, int kind)
    : CRemitdeskListPage(main, PageKind(kind), kind == 1 ? 8017 : 8016,
                         kind == 1 ? "付款人管理" : "收款人管理", {10, 70, 760, 438}),
      bookKind_(kind == 1 ? 1 : 0) {}

// The worker's job writes to members of this object and posts to its window, so it is joined
// before either goes.
CRemitdeskBookPage::~CRemitdeskBookPage() {
    worker_.Join();
    DestroyWindow();
}

std::string CRemitdeskBookPage::DbPath() const {
    return remit::ClientDbPath(RemitProgramDir());
}

bool CRemitdeskBookPage::OnInitDialog() {
    const bool payee = bookKind_ == 0;
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    caption_.Create(payee ? "收款人检索" : "付款人检索", child, {264, 18, 332, 34}, this, kCaption);
    search_.Create("", child | ui::WS_BORDER, {332, 16, 640, 36}, this, kSearchEdit);
    searchButton_.Create("搜索", child, {645, 14, 696, 38}, this, kSearch);
    searchButton_.SetBitmaps(8026, 8025, 8023, 8023, false);
    searchButton_.SetCaption("搜索", 0);
    const char* add = payee ? "新增收款人" : "新增付款人";
    add_.Create(add, child, {698, 14, 766, 38}, this, kAdd);
    add_.SetBitmaps(8030, 8029, 8027, 8030, false);
    add_.SetCaption(add, 0);
    list_.Create(this, {10, 70, 770, 508}, kList);
    // This reaches the override below, which also sets up the list's columns, so list_ has to be
    // created first.
    CreatePagingBar(45);
    return true;
}

void CRemitdeskBookPage::CreatePagingBar(int y) {
    CRemitdeskbaseDlg::CreatePagingBar(y);
    const bool payee = bookKind_ == 0;
    list_.SetRowHeight(27);
    list_.LoadOpButtonImages(8008, 8008, 8006);
    for (const auto& c : kBookColumns)
        list_.AddColumn(c.key, payee ? c.payeeTitle : c.payerTitle, payee ? c.payeeWidth : c.payerWidth,
                        std::string(c.key) == "OPBUTTON" ? kListButtons : kListText, c.shown, true);
    list_.ApplyColumns();
    list_.SetListRect(10, 70, 760, 438);
    initialised_ = true;
}

// With rows already in the list only the edit is cleared: the rows stay, and searchText_ keeps the
// name they were found by, so paging goes on through the same result.
void CRemitdeskBookPage::OnTabEntered() {
    ++searchClears_;
    search_.SetWindowText("");
    if (list_.GetRowCount() == 0) {
        ++firstQueries_;
        Search(false);
    }
}

void CRemitdeskBookPage::EmptyList() {
    list_.DeleteAllRows();
}

// Starts a new search at page 1. The name is copied from the edit here and not in QueryPage, so
// paging and the refresh after an addition keep to the last name searched, whatever has been typed
// since.
void CRemitdeskBookPage::Search(bool showErrors) {
    if (busy_) return;
    m_nCurrentPage = 1;
    EmptyList();
    searchText_ = search_.GetWindowText();
    QueryPage(showErrors);
}

// Fetches page m_nCurrentPage for searchText_. It does not empty the list, and QueryDone only
// appends, so a caller has to empty it first, as Search and the add command do.
void CRemitdeskBookPage::QueryPage(bool showErrors) {
    if (busy_) return;
    busy_ = true;
    showErrors_ = showErrors;
    ++queries_;
    // SetBusy takes the opposite sense of busy_: false while a request runs, true when the window
    // may be used again.
    if (main_) main_->SetBusy(false);
    // The job works on these copies and does not read the page's own fields, which belong to the
    // UI thread.
    const int kind = bookKind_, page = m_nCurrentPage;
    const std::string name = searchText_, dbPath = DbPath();
    const ui::Hwnd self = GetSafeHwnd();
    worker_.Join();
    worker_ = platform::JoiningThread([this, kind, page, name, dbPath, self](const platform::StopFlag&) {
        remit::BookPage result;
        try {
            result = remit::QueryBookPage(kind, page, name, dbPath);
        } catch (...) {
            // An exception ends here with an empty result and a log line, so that kQueryDone is
            // still posted. Without that message busy_ would stay set and the page would refuse
            // further commands.
            result = remit::BookPage{};
            const std::string line =
                std::string(remit::TextsOf(kind).tag) + "查询出现异常，查询条件 " + name + " 第" + std::to_string(page) + "页,";
            WriteLog(remit::TextsOf(kind).tag, line.c_str());
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            page_ = std::move(result);
            queriedPage_ = page;
        }
        ui::PostMessage(self, kQueryDone);
    });
}

// Applies the worker's result. A failed query adds no rows, and its error is shown only if the
// caller asked for errors and the text is not empty; the quiet query of OnTabEntered passes false.
void CRemitdeskBookPage::QueryDone() {
    worker_.Join();
    remit::BookPage result;
    {
        std::lock_guard<std::mutex> hold(lock_);
        result = std::move(page_);
    }
    if (!result.ok) {
        if (showErrors_ && !result.error.empty())
            ui::MessageBox(GetSafeHwnd(), result.error, "错误", ui::MB_OK | ui::MB_ICONERROR);
        list_.Invalidate(true);
    } else {
        ShowPageCount(result.pageCount, result.label);
        // Redrawing is off while the rows go in, so the list is painted once by the Invalidate
        // after the loop and not once per row.
        list_.SetRedrawOnInsert(false);
        for (const auto& row : result.rows) {
            const auto& r = row.record;
            list_.SetPendingValue("ORDERXH", std::to_string(row.number));
            list_.SetPendingValue("Bankname", r.Bank.BankName);
            list_.SetPendingValue("Account", r.Account);
            list_.SetPendingValue("BankId", r.Bank.BankId);
            list_.SetPendingValue("Phone", r.Phone);
            list_.SetPendingValue("ID", r.ID);
            list_.SetPendingValue("Name", r.Name);
            list_.SetPendingValue("areaname", row.areaname);
            list_.SetPendingValue("ProvId", r.Bank.ProvId);
            list_.SetPendingValue("CityId", r.Bank.CityID);
            list_.SetPendingValue("NomBankId", r.Bank.FBankId);
            list_.SetPendingValue("Remark", row.remark);
            list_.SetPendingValue("OPBUTTON", remit::TextsOf(bookKind_).buttons);
            list_.AddRow(0, false);
        }
        list_.SetRedrawOnInsert(true);
        list_.Invalidate(true);
    }
    PageLabel().Invalidate(true);
    busy_ = false;
    if (main_) main_->SetBusy(true);
    UpdatePagingButtons(true);
    // After the last-page command the payee book sets the four buttons itself. This has to follow
    // UpdatePagingButtons, which would otherwise overwrite it. The flag is cleared below, so it
    // holds for one query.
    if (afterLast_ && bookKind_ == 0) {
        Button(kFirst).EnableWindow(true);
        Button(kPrev).EnableWindow(true);
        Button(kNext).EnableWindow(false);
        Button(kLast).EnableWindow(false);
    }
    afterLast_ = false;
}

bool CRemitdeskBookPage::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (busy_) return true;  // the window is disabled while a request runs
    switch (id) {
        case kSearch:
            Search(true);
            return true;
        case kAdd:
            // On a result of 0 the current page is fetched again under the last searched name; the
            // page number is not reset.
            if (main_ && main_->EditPayee(bookKind_) == 0) {
                EmptyList();
                QueryPage(true);
            }
            return true;
        case kLast: {
            CRemitdeskbaseDlg::OnCommand(id, code, control);
            // busy_ was false on entry, so if it is true now, the base command has started a
            // query. QueryDone comes later through a posted message and therefore finds the flag
            // already set.
            afterLast_ = busy_;
            return true;
        }
        default:
            return CRemitdeskbaseDlg::OnCommand(id, code, control);
    }
}

void CRemitdeskBookPage::OnRowClick(int item, int column, const ui::Point& pt) {
    if (item < 0 || column < 0 || item >= list_.GetRowCount()) return;
    RowButton(item, list_.HitTestButton(item, column, pt.x, pt.y));
}

// The meaning of a button number depends on the book. For payees 1 edits, 2 remits and 3 deletes;
// for payers 1 edits and 2 deletes. Button 2 on a payer row thus passes the remit test and matches
// the delete test. Other numbers do nothing.
void CRemitdeskBookPage::RowButton(int row, int button) {
    if (busy_ || row < 0 || row >= list_.GetRowCount()) return;
    if (button == 1) return EditRow(row);
    if (bookKind_ == 0 && button == 2) return RemitRow(row);
    if (button == (bookKind_ == 0 ? 3 : 2)) {
        if (ui::MessageBox(GetSafeHwnd(), "确定要删除选中的记录吗？", "确定", ui::MB_YESNO | ui::MB_ICONQUESTION) ==
            ui::IDYES)
            DeleteRecord(row, list_.GetItemValue(row, "ID"));
    }
}

// Edits a record in a modal dialog filled from the row's cells. After a save the changed values
// are written back into the same row, without a new query. The old account is read first because
// the log line needs it after the cell has been overwritten.
void CRemitdeskBookPage::EditRow(int row) {
    CRemitdesksfkrgldlg dlg(this);
    dlg.Init(bookKind_, 1);
    const std::string oldAccount = list_.GetItemValue(row, "Account");
    const struct {
        const char* field;
        const char* column;
    } fields[] = {{"id", "ID"},           {"name", "Name"},         {"account", "Account"},
                  {"provid", "ProvId"},   {"cityid", "CityId"},     {"nombankid", "NomBankId"},
                  {"bankid", "BankId"},   {"phone", "Phone"},       {"remark", "Remark"}};
    for (const auto& f : fields) dlg.SetField(f.field, list_.GetItemValue(row, f.column));
    // Points at a dialog on the stack, so it is set only while DoModal runs.
    editing_ = &dlg;
    dlg.DoModal();
    editing_ = nullptr;
    if (!dlg.saved()) return;
    const remit::PayeeInput& r = dlg.record();
    const std::pair<const char*, const std::string*> cells[] = {
        {"Name", &r.name},      {"Account", &r.account},  {"ProvId", &r.provId},
        {"CityId", &r.cityId},  {"NomBankId", &r.bankKind}, {"BankId", &r.branchId},
        {"Bankname", &r.branchName}, {"Phone", &r.phone}, {"Remark", &r.remark}};
    for (const auto& [key, value] : cells) list_.SetItemValue(row, key, *value);
    list_.Invalidate(true);
    if (bookKind_ == 0) {
        // Both accounts masked: the log is no place for them whole.
        const std::string line =
            "收款人修改成功,修改账号 " + remit::MaskAccount(oldAccount) + "-->" + remit::MaskAccount(r.account);
        WriteLog(remit::TextsOf(0).tag, line.c_str());
    }
}

void CRemitdeskBookPage::RemitRow(int row) {
    if (!main_) return;
    CRemitdeskPage* entry = main_->Page(CRemitdeskPage::Entry);
    if (!entry) return;
    // The order matters: ProvId makes the entry page fill its city list, and CityId then selects
    // from that list.
    for (const char* key : {"Name", "Account", "ProvId", "CityId", "NomBankId", "BankId", "Phone"})
        entry->SetPayeeField(key, list_.GetItemValue(row, key));
    main_->Tabs().SelectTab(1, 0, 0);
}

// Follows the same pattern as QueryPage: busy_ first, copies for the job, the result under lock_,
// then a message. The confirmation question is asked in RowButton, so a direct call deletes
// without asking.
void CRemitdeskBookPage::DeleteRecord(int row, const std::string& id) {
    if (busy_ || row < 0) return;
    busy_ = true;
    if (main_) main_->SetBusy(false);
    const int kind = bookKind_;
    const std::string dbPath = DbPath();
    const ui::Hwnd self = GetSafeHwnd();
    worker_.Join();
    worker_ = platform::JoiningThread([this, kind, id, dbPath, self](const platform::StopFlag&) {
        remit::Outcome out;
        bool thrown = false;
        try {
            out = remit::DeleteBookRecord(kind, id, dbPath);
        } catch (...) {
            thrown = true;
            WriteLog(remit::TextsOf(kind).tag,
                     kind == 1 ? "删除付款人信息时出现异常" : "删除收款人信息时出现异常");
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            deleted_ = out;
            deleteId_ = id;
        }
        ui::PostMessage(self, kDeleteDone, 0, thrown ? 1 : 0);
    });
}

void CRemitdeskBookPage::DeleteDone() {
    worker_.Join();
    remit::Outcome out;
    std::string id;
    {
        std::lock_guard<std::mutex> hold(lock_);
        out = deleted_;
        id = deleteId_;
    }
    busy_ = false;
    if (main_) main_->SetBusy(true);
    if (out.ok) {
        // The row of that record: rows cannot move while the window is busy,
        // but the record's id is what was deleted.
        for (int row = 0; row < list_.GetRowCount(); ++row)
            if (list_.GetItemValue(row, "ID") == id) {
                // The row is taken out locally and the page is not fetched again, so it shows one
                // record fewer until the next query.
                list_.DeleteRow(row);
                break;
            }
        list_.Invalidate(true);
    } else if (!out.error.empty()) {
        ui::MessageBox(GetSafeHwnd(), out.error, "错误", ui::MB_OK | ui::MB_ICONERROR);
        list_.Invalidate(true);
    }
}

ui::LResult CRemitdeskBookPage::WindowProc(const ui::Message& msg) {
    switch (msg.id) {
        case kQueryDone:
            QueryDone();
            return 0;
        case kDeleteDone:
            DeleteDone();
            return 0;
        default:
            break;
    }
    return CRemitdeskListPage::WindowProc(msg);
}

#include "query_page.h"

#include "base/daily_log.h"
#include "base/local_time.h"
#include "maindlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/books.h"
#include "remitdesk/local_data.h"
#include "remitdesk/single_payout.h"
#include "remitdesk_state.h"
#include "voucher_page.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {

constexpr const char* kTag = "对外付款-付款查询";

struct QueryColumn {
    const char* key;
    const char* title;
    int width;
    bool shown;
};
constexpr QueryColumn kQueryColumns[] = {
    {"OPBUTTON", "操作", 100, true},           {"OrderNo", "订单号", 110, true},
    {"ReceiveName", "收款人", 85, true},        {"ReceiveAcc", "收款人账号", 123, true},
    {"Amount", "交易金额", 80, true},           {"Status", "付款状态", 70, true},
    {"Type", "业务类型", 70, false},            {"Useage", "用途", 90, false},
    {"UserName", "操作员", 70, false},          {"BatchNo", "批次号", 90, false},
    {"Transday", "下单日期", 120, true},        {"Note", "备注", 100, false},
    {"ReceiveNombankid", "收款人银行支行代码", 0, false}, {"ReceiveNombank", "收款银行行别名称", 120, false},
    {"ReceiveBankid", "收款人开户行号", 0, false}, {"ReceiveBank", "收款人开户行", 120, false},
    {"Provid", "付款人开户行所属省份", 70, false}, {"Areacode", "付款人开户行所属城市", 70, false},
    {"PayName", "付款人", 70, false},           {"PayAcc", "付款账号", 100, false},
    {"PayBankid", "付款人开户行号", 0, false},  {"PayBank", "付款人开户行名称", 120, false},
    {"SmsRate", "短信费用", 70, false},         {"Payway", "付款方式", 0, false},
    {"Merch", "所属商户号", 0, false},          {"Transtime", "交易时间", 0, false},
    {"Transchannel", "交易渠道", 0, false},     {"Rate", "手续费", 70, false},
    {"ResCode", "返回码", 0, false},            {"Mphone", "移动电话", 80, false},
};

constexpr std::pair<const char*, const char*> kFields[] = {
    {"ReceiveName", "收款人姓名"}, {"ReceiveBank", "收款人开户行"}, {"ReceiveAcc", "收款人账号"},
    {"Status", "付款状态"},       {"OrderNo", "订单号"},         {"BatchNo", "批次号"},
    {"Useage", "用途"},           {"xdrq", "下单日期"}};
constexpr std::pair<const char*, const char*> kStatuses[] = {
    {"0", "未付款"}, {"1", "已受理"}, {"2", "受理失败"}, {"3", "已退款"}, {"4", "交易成功"}};

// The fields OpenVoucher hands the voucher, in this order.
constexpr const char* kVoucherKeys[] = {"ReceiveName", "ReceiveAcc", "ReceiveBank", "ReceiveBankid", "Amount",
                                        "Rate",        "PayName",    "PayAcc",      "PayBankid",     "PayBank",
                                        "Type",        "Useage",     "Note",        "UserName",      "OrderNo",
                                        "Status",      "BatchNo",    "Transday",    "SmsRate"};
// The fields the batch hand-over reads.
constexpr const char* kHandOverKeys[] = {"OrderNo",     "ReceiveName",   "ReceiveAcc", "Rate",   "Amount", "ReceiveBank",
                                         "ReceiveBankid", "Mphone",      "Useage",     "Note",   "SmsRate"};

CalendarDate Today() {
    const LocalTime t = NowLocal();
    return {t.year, t.month, t.day};
}

}  // namespace

CRemitdeskfkcxdlg::CRemitdeskfkcxdlg(CRemitdeskmaindlg* main)
    : CRemitdeskListPage(main, Kind::Query, 8012, "付款查询", {10, 90, 760, 396}), dates_(this) {}

CRemitdeskfkcxdlg::~CRemitdeskfkcxdlg() {
    worker_.Join();
    DestroyWindow();
}

bool CRemitdeskfkcxdlg::OnInitDialog() {
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    field_.CreateFromTemplate(child | ui::CBS_DROPDOWNLIST, {10, 15, 130, 37}, this, kField);
    for (const auto& [key, text] : kFields) field_.AddItem(key, text);
    field_.SetCurSel(0);
    text_.Create(child | ui::WS_BORDER, {140, 15, 400, 37}, this, kText);
    period_.Create("", ui::WS_CHILD | ui::CBS_DROPDOWNLIST, {140, 15, 400, 37}, this, kPeriod);
    for (const char* p : {"本日", "本周", "本月", "昨日", "上一周", "上一月", "自定义"}) period_.AddString(p);
    status_.CreateFromTemplate(ui::WS_CHILD | ui::CBS_DROPDOWNLIST, {140, 15, 400, 37}, this, kStatus);
    for (const auto& [key, text] : kStatuses) status_.AddItem(key, text);
    dates_.Create({140, 10, 400, 32});
    dates_.ShowWindow(ui::SW_HIDE);
    search_.Create("查询", child, {410, 14, 470, 38}, this, kSearch);
    search_.SetBitmaps(8026, 8025, 8023, 8023, false);
    search_.SetCaption("查询", 0);
    batch_.Create("批量付款", child, {475, 14, 550, 38}, this, kBatch);
    batch_.SetBitmaps(8026, 8025, 8023, 8023, false);
    batch_.SetCaption("批量付款", 0);
    totalCaption_.Create("总金额：", child, {10, 493, 55, 508}, this, kTotalCaption);
    totalCaption_.SetFontHeight(14);
    totalCaption_.SetBold(true);
    total_.Create("￥0.00", child, {65, 493, 215, 508}, this, kTotal);
    total_.SetFontHeight(14);
    total_.SetBold(true);
    total_.SetTextColor(ui::Rgb(255, 128, 64));
    list_.Create(this, {10, 90, 770, 486}, kList);
    InitList();
    return true;
}

void CRemitdeskfkcxdlg::InitList() {
    CreatePagingBar(56);
    list_.SetHeaderHeight(45);
    list_.SetRowHeight(29);
    list_.LoadOpButtonImages(8008, 8008, 8006);
    list_.SetNotifyWnd(GetSafeHwnd());
    for (const auto& [value, text] : kStatuses) list_.AddValueText("Status", value, text);
    for (const auto& c : kQueryColumns)
        list_.AddColumn(c.key, c.title, c.width, std::string(c.key) == "OPBUTTON" ? kListButtons : kListText, c.shown,
                        true);
    list_.ApplyColumns();
    list_.EnableCheckColumn(true, kListCheck);
    list_.SetListRect(10, 90, 760, 396);
    initialised_ = true;
}

void CRemitdeskfkcxdlg::OnSize(unsigned type, int cx, int cy) {
    CRemitdeskListPage::OnSize(type, cx, cy);
    if (!initialised_) return;
    totalCaption_.MoveWindow(10, 493, 45, 15, true);
    total_.MoveWindow(65, 493, 150, 15, true);
}

void CRemitdeskfkcxdlg::OnFieldChanged() {
    const std::string key = field_.GetSelectedKey();
    if (key == "Status") {
        status_.SetCurSel(0);
        status_.ShowWindow(ui::SW_SHOW);
        text_.ShowWindow(ui::SW_HIDE);
    } else if (key == "xdrq") {
        text_.ShowWindow(ui::SW_HIDE);
        status_.ShowWindow(ui::SW_HIDE);
        period_.SetCurSel(0);
        period_.ShowWindow(ui::SW_SHOW);
    } else {
        text_.ShowWindow(ui::SW_SHOW);
        period_.ShowWindow(ui::SW_HIDE);
        dates_.ShowWindow(ui::SW_HIDE);
        status_.ShowWindow(ui::SW_HIDE);
    }
    const ui::Rect top{0, 0, GetClientRect().right, 50};
    InvalidateRect(&top, true);
}

void CRemitdeskfkcxdlg::OnPeriodChanged() {
    const bool custom = period_.GetCurSel() == 6;
    period_.ShowWindow(custom ? ui::SW_HIDE : ui::SW_SHOW);
    dates_.ShowWindow(custom ? ui::SW_SHOW : ui::SW_HIDE);
}

void CRemitdeskfkcxdlg::EmptyList() {
    list_.DeleteAllRows();
    clickedRow_ = -1;
}

void CRemitdeskfkcxdlg::Search() {
    if (busy_) return;
    remit::QueryFilter f;
    f.field = field_.GetSelectedKey();
    if (f.field == "Status") {
        f.value = status_.GetSelectedKey();
    } else if (f.field != "xdrq") {
        f.value = text_.GetWindowText();
    } else if (period_.GetCurSel() == 6) {
        f.start = dates_.m_dateStart.GetTime().Text();
        f.end = dates_.m_dateEnd.GetTime().Text();
    } else {
        const remit::DayRange r = remit::DateRange(period_.GetCurSel(), Today());
        f.start = r.start;
        f.end = r.end;
    }
    filter_ = f;
    EmptyList();
    m_nCurrentPage = 1;
    openFirst_ = false;
    searched_ = true;
    Query();
}

void CRemitdeskfkcxdlg::ShowOrder(const std::string& orderNo) {
    if (busy_) {
        pendingOrder_ = orderNo;  // asked for by the host while a query runs: shown after it
        return;
    }
    EmptyList();
    if (voucher_) voucher_->ShowWindow(ui::SW_HIDE);
    ShowWindow(ui::SW_SHOW);
    filter_ = remit::QueryFilter{};
    filter_.field = "OrderNo";
    filter_.value = orderNo;
    m_nCurrentPage = 1;
    searched_ = true;
    openFirst_ = true;
    Query();
}

void CRemitdeskfkcxdlg::SearchOrder(const std::string& orderNo) {
    CRemitdeskPage::SearchOrder(orderNo);
    ShowOrder(orderNo);
}

void CRemitdeskfkcxdlg::Query() {
    if (busy_) return;
    busy_ = true;
    if (main_) main_->SetBusy(false);
    const remit::QueryFilter filter = filter_;
    const int page = m_nCurrentPage;
    const std::string dbPath = remit::ClientDbPath(RemitProgramDir());
    const ui::Hwnd self = GetSafeHwnd();
    worker_.Join();
    worker_ = platform::JoiningThread([this, filter, page, dbPath, self](const platform::StopFlag&) {
        remit::PayoutPage result;
        try {
            result = remit::QueryPayouts(filter, page, dbPath);
        } catch (...) {
            result = remit::PayoutPage{};
            // An account typed as the filter is a card number: masked in the log.
            const bool account = filter.field == "ReceiveAcc" || filter.field == "PayAcc";
            const std::string value = account ? remit::MaskAccount(filter.value) : filter.value;
            const std::string line = "付款查询异常, 查询条件 " + filter.field + "=" + value + " 第" +
                                     std::to_string(page) + "页,";
            WriteLog(kTag, line.c_str());
        }
        page_.Put(std::move(result));
        ui::PostMessage(self, kQueryDone);
    });
}

void CRemitdeskfkcxdlg::QueryDone() {
    worker_.Join();
    remit::PayoutPage result = page_.Take();
    if (!result.ok) {
        if (!result.error.empty()) ui::MessageBox(GetSafeHwnd(), result.error, "提示", ui::MB_OK | ui::MB_ICONERROR);
        result.totalFen = 0;
    } else {
        ShowPageCount(result.pageCount, result.label);
        list_.SetRedrawOnInsert(false);
        for (const auto& row : result.rows) {
            for (const auto& [key, value] : row) list_.SetPendingValue(key, value);
            list_.AddRow(0, true);
        }
        list_.SetRedrawOnInsert(true);
    }
    const std::string total = remit::FenText(result.totalFen);
    total_.SetWindowText(total);
    total_.SetLabelText(total, "");
    busy_ = false;
    if (main_) main_->SetBusy(true);
    list_.EnableWindow(true);
    list_.Invalidate(true);
    total_.Invalidate(true);
    PageLabel().Invalidate(true);
    UpdatePagingButtons(true);
    if (!pendingOrder_.empty()) {
        const std::string orderNo = std::move(pendingOrder_);
        pendingOrder_.clear();
        return ShowOrder(orderNo);
    }
    if (openFirst_) {
        openFirst_ = false;
        if (list_.GetRowCount() > 0) OpenVoucher(0, 0);
    }
}

void CRemitdeskfkcxdlg::OpenVoucher(int row, int origin) {
    if (!voucher_ || row < 0 || row >= list_.GetRowCount()) return;
    const std::string orderNo = list_.GetItemValue(row, "OrderNo");
    if (orderNo.empty()) return;
    ShowWindow(ui::SW_HIDE);
    voucher_->m_nOrigin = origin;
    for (const char* k : kVoucherKeys) voucher_->SetField(k, list_.GetItemValue(row, k));
    if (main_) main_->Tabs().SelectTab(0, 1, 0);
    voucher_->ShowWindow(ui::SW_SHOW);
    WriteLog(kTag, ("进入查询明细记录,订单号：" + orderNo).c_str());
}

void CRemitdeskfkcxdlg::MarkRowPaid() {
    if (clickedRow_ < 0 || clickedRow_ >= list_.GetRowCount()) return;
    list_.SetItemValue(clickedRow_, "Status", "1", "已受理");
    list_.SetItemValue(clickedRow_, "OPBUTTON", "查看付款凭证");
    list_.SetCheck(clickedRow_, false);
}

void CRemitdeskfkcxdlg::OnRowClick(int item, int column, const ui::Point& pt) {
    clickedRow_ = item >= 0 && item < list_.GetRowCount() ? item : -1;
    if (clickedRow_ < 0) return;
    if (column >= 0 && list_.HitTestButton(item, column, pt.x, pt.y) == 1) OpenVoucher(item, 101);
    // Only unpaid rows stay checked.
    if (list_.GetItemValue(item, "Status") != "0" && list_.GetCheck(item)) list_.SetCheck(item, false);
}

void CRemitdeskfkcxdlg::OnCheckAll(bool ticked) {
    for (int row = 0; row < list_.GetRowCount(); ++row)
        list_.SetCheck(row, ticked && list_.GetItemValue(row, "Status") == "0");
}

void CRemitdeskfkcxdlg::HandOver() {
    if (busy_ || list_.GetRowCount() == 0) return;
    std::vector<remit::CheckedOrder> orders;
    for (int row = 0; row < list_.GetRowCount(); ++row) {
        // A row checked before its payment went through is paid now.
        if (!list_.GetCheck(row) || list_.GetItemValue(row, "Status") != "0") continue;
        remit::CheckedOrder o;
        o.position = row + 1;
        for (const char* k : kHandOverKeys) o.values[k] = list_.GetItemValue(row, k);
        orders.push_back(std::move(o));
    }
    handOver_ = remit::BuildBatchHandOver(orders);
    CRemitdeskPage* review = main_ ? main_->Page(Kind::BatchReview) : nullptr;
    if (!review) return;
    review->Reset();
    for (const remit::PayoutRow& row : handOver_.rows) {
        for (const auto& [key, value] : row) review->AddCell(value, key);
        review->CommitRow();
    }
    if (handOver_.rows.empty()) return;
    const remit::BatchHandOver& h = handOver_;
    review->SetBatchTotals(1002, h.netFen, h.rateFen, h.smsFen, h.amountFen);
    main_->Tabs().SelectTab(2, 0, 0);
    if (CRemitdeskPage* making = main_->Page(Kind::BatchMaking)) making->ShowWindow(ui::SW_HIDE);
    review->ShowWindow(ui::SW_SHOW);
}

void CRemitdeskfkcxdlg::OnTabEntered() {
    ++searchClears_;
    text_.SetWindowText("");
    if (!searched_ && list_.GetRowCount() == 0) {
        ++firstQueries_;
        Search();
    }
}

bool CRemitdeskfkcxdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (busy_) return true;  // the window is disabled while a request runs
    switch (id) {
        case kSearch:
            Search();
            return true;
        case kBatch:
            HandOver();
            return true;
        case kField:
            if (code == ui::CBN_SELCHANGE) OnFieldChanged();
            return true;
        case kPeriod:
            if (code == ui::CBN_SELCHANGE) OnPeriodChanged();
            return true;
        default:
            return CRemitdeskbaseDlg::OnCommand(id, code, control);
    }
}

ui::LResult CRemitdeskfkcxdlg::WindowProc(const ui::Message& msg) {
    switch (msg.id) {
        case kQueryDone:
            QueryDone();
            return 0;
        case WM_LIST_CHECKALL:
            OnCheckAll(msg.lParam == 1);
            return 0;
        default:
            break;
    }
    return CRemitdeskListPage::WindowProc(msg);
}

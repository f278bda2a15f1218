#include <algorithm>
#include <cstdio>

#include "base/daily_log.h"
#include "maindlg.h"
#include "pages.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {
constexpr const char* kTag = "资金归集";
constexpr unsigned VK_RETURN = 13, VK_ESCAPE = 27;

struct Column {
    const char* key;
    const char* title;
    int width;
};
const Column kColumns[] = {{"operator", "操作员/终端号", 125}, {"OrderNo", "订单号", 125}, {"Time", "交易时间", 145},
                           {"Amount", "交易金额", 85},        {"Prcode", "划账标识", 85},  {"AccType", "账户类型", 82},
                           {"OPBUTTON", "操作", 70}};
const DisplayMapEntry kShownAs[] = {{"Prcode", "Y", "已结算"}, {"Prcode", "N", "未结算"}, {"Prcode", "A", "已达账"},
                                    {"Prcode", "W", "未达账"}, {"Prcode", "P", "已划付"}, {"AccType", "G", "银行卡"}};
// A row's cells in the order PrepareRows makes them.
enum : std::size_t { kOrderNoCell = 1, kOperatorCell, kTimeCell, kAmountCell, kPrcodeCell, kAccTypeCell };

// `rows` cut or grown to `count`; a new row has its number, its keys and its button.
void PrepareRows(std::vector<std::vector<ListCell>>& rows, std::size_t count) {
    if (rows.size() >= count) {
        rows.resize(count);
        return;
    }
    rows.reserve(count);
    while (rows.size() < count) {
        // Not a braced list: its elements could only be copied out.
        std::vector<ListCell>& cells = rows.emplace_back();
        cells.reserve(8);
        cells.push_back({"ORDERXH", std::to_string(rows.size())});
        for (const char* key : {"OrderNo", "operator", "Time", "Amount", "Prcode", "AccType"})
            cells.push_back({key, {}});
        cells.push_back({"OPBUTTON", "明细"});
    }
}
}  // namespace

CFundsweepskfkcxdlg::CFundsweepskfkcxdlg(CFundsweepmaindlg* main) : CFundsweepbasedlg(main, "付款查询"), main_(main) {
    m_nCurPage = 1;
    m_nPageCount = 1;
    m_nPageSize = 15;
}

bool CFundsweepskfkcxdlg::OnInitDialog() {
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    orderLabel_.Create("订单号:", child, {10, 12, 60, 30}, this, kOrderLabel);
    orderNo_.Create("", child | ui::WS_BORDER, {62, 10, 222, 32}, this, kOrderNo);
    orderNo_.m_nMode = 1;
    start_.Create(child, {232, 10, 342, 32}, this, kStart);
    toLabel_.Create("至", child, {346, 12, 362, 30}, this, kTo);
    end_.Create(child, {366, 10, 476, 32}, this, kEnd);
    history_.Create("历史查询", child | ui::BS_AUTORADIOBUTTON, {490, 12, 570, 30}, this, kHistory);
    today_.Create("当天查询", child | ui::BS_AUTORADIOBUTTON, {575, 12, 655, 30}, this, kToday);
    history_.SetCheck(ui::BST_CHECKED);
    query_.Create("查询", child, {665, 9, 735, 33}, this, kQuery);
    query_.SetBitmaps(13038, 13037, 13035, 13036, false);
    query_.SetCaption("查询", 0);
    // The worker is woken while the button is held, so the click finds it awake.
    query_.onPress = [this] { main_->PrimeWorker(); };
    for (CUILabel* l : {&orderLabel_, &toLabel_}) l->SetTextColor(ui::Rgb(0, 0, 0));
    sumLabel_.Create("总金额：", child, {10, 493, 55, 508}, this, kSumLabel);
    sum_.Create("￥0.00", child, {65, 493, 185, 508}, this, kSum);
    for (CUILabel* l : {&sumLabel_, &sum_}) {
        l->SetBold(true);
        l->SetFontHeight(14);
    }
    sum_.SetTextColor(0x4080FF);
    list_.Create(this, {10, 65, 770, 489}, kList);
    list_.SetRowHeight(26);
    list_.LoadOpButtonImages(13038, 13037, 13036);
    for (const Column& c : kColumns)
        list_.AddColumn(c.key, c.title, c.width, std::string(c.key) == "OPBUTTON" ? kListButtons : kListText, true,
                        true);
    for (const DisplayMapEntry& e : kShownAs) list_.AddValueText(e.key, e.value, e.text);
    list_.ApplyColumns();
    CreatePager(40);
    built_ = true;
    list_.SetListRect(10, 65, 760, 424);
    return true;
}

void CFundsweepskfkcxdlg::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (!built_) return;
    list_.SetListRect(10, 65, 760, 424);
    sumLabel_.MoveWindow(10, 493, 45, 15, true);
    sum_.MoveWindow(65, 493, 120, 15, true);
}

void CFundsweepskfkcxdlg::OnShowWindow(bool show, unsigned status) {
    Default();
    // The list's frame is hidden with the page and does not come back by itself.
    if (show && built_) list_.Frame().ShowWindow(ui::SW_SHOW);
}

void CFundsweepskfkcxdlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
}

std::optional<ui::Brush> CFundsweepskfkcxdlg::OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned ctlColor) {
    const int id = child ? child->GetDlgCtrlID() : 0;
    if (id != kTo && id != kOrderLabel && id != kHistory && id != kToday) return std::nullopt;
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    return ui::Brush::Hollow();
}

void CFundsweepskfkcxdlg::ClearOrderNo() {
    orderNo_.SetWindowText("");
}

void CFundsweepskfkcxdlg::EmptyList() {
    list_.DeleteAllRows();
    list_.ClearRowButtons();
}

void CFundsweepskfkcxdlg::OnQuery() {
    // Woken now, the worker is up by the time the form is read (Enter has no press).
    main_->PrimeWorker();
    filter_.isduty = history_.GetCheck() == ui::BST_CHECKED ? "1" : "0";
    filter_.orderNo = orderNo_.GetWindowText();
    const CalendarDate from = start_.GetTime(), to = end_.GetTime();
    // The pickers' dates go out even for today's query, as the server expects.
    if (to.DayNumber() < from.DayNumber()) {
        ui::MessageBox(GetSafeHwnd(), "结束日期不能早于开始日期，请重新选择！", "提示", ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    filter_.startTime = from.Text();
    filter_.endTime = to.Text();
    m_nCurPage = 1;
    QueryPage();
}

void CFundsweepskfkcxdlg::ShowSum(double sum) {
    char text[64];
    std::snprintf(text, sizeof text, "￥%.2f", sum);
    sum_.SetWindowText(text);
    sum_.SetLabelText(text, "");  // which repaints it
}

void CFundsweepskfkcxdlg::QueryPage() {
    try {
        fund::PaymentQuery q = filter_;
        q.curPage = m_nCurPage;
        q.pageSize = m_nPageSize;
        fund::PaymentPage page;
        std::string error;
        // The old rows go and the new ones are made while the query is on its
        // way: after the answer only its texts move in.
        std::vector<std::vector<ListCell>> rows;
        const int rc = main_->RunBehindOverlay([&] { return fund::QueryPayments7016(q, page, error); },
                                               [&] {
                                                   EmptyList();
                                                   PrepareRows(rows, std::size_t(std::max(q.pageSize, 0)));
                                               });
        if (rc != 0) {
            ui::MessageBox(GetSafeHwnd(), error, "提示", ui::MB_OK | ui::MB_ICONERROR);
            ShowSum(0);
            PageLabel().Invalidate(true);
            return;
        }
        m_nPageCount = page.pageCount;
        const std::string label = fund::PageLabelText(m_nCurPage, m_nPageCount, m_nPageSize, page.totalNum);
        ShowPageLabel(label);
        PrepareRows(rows, page.rows.size());
        for (std::size_t i = 0; i < page.rows.size(); ++i) {
            fund::PaymentRow& r = page.rows[i];
            std::vector<ListCell>& cells = rows[i];
            cells[kOrderNoCell].value = std::move(r.orderNo);
            cells[kOperatorCell].value = r.OperatorColumn();
            cells[kTimeCell].value = std::move(r.time);
            cells[kAmountCell].value = std::move(r.amount);
            cells[kPrcodeCell].value = std::move(r.prcode);
            cells[kAccTypeCell].value = std::move(r.accType);
        }
        list_.SetRedrawOnInsert(false);
        list_.AddRows(std::move(rows), 0, false);
        list_.SetRedrawOnInsert(true);
        list_.Invalidate(true);
        UpdatePager(true);
        ShowSum(page.sum);
    } catch (...) {
        main_->SetBusy(true);
        WriteLog(kTag, "付款查询异常！");
    }
}

void CFundsweepskfkcxdlg::OnListClick() {
    const ui::Point pt = list_.GetLastClickPoint();
    const auto [item, column] = list_.HitTestCell(pt);
    if (item < 0 || column < 0 || item >= list_.GetRowCount() || list_.GetRowTag(item) < 0) return;
    if (list_.HitTestButton(item, column, pt.x, pt.y) < 0) return;
    OpenRow(item);
}

void CFundsweepskfkcxdlg::OpenRow(int row) {
    if (row < 0 || row >= list_.GetRowCount() || list_.GetRowTag(row) < 0) return;
    if (main_->Detail()->ShowDetail(list_.GetItemValue(row, "OrderNo"), true) == 0) main_->Tabs().SelectTab(1, 1, 0);
}

void CFundsweepskfkcxdlg::ShowOrder(const std::string& orderNo) {
    EmptyList();
    // Found, the order shows on the detail page; else this page stays, empty.
    if (main_->Detail()->ShowDetail(orderNo, false) != 0) return;
    orderNo_.SetWindowText(orderNo);
    main_->Tabs().SelectTab(1, 1, 0);
}

int CFundsweepskfkcxdlg::OnKeyDown(const MSG& msg) {
    if (msg.message != ui::WM_KEYDOWN) return 0;
    if (msg.wParam == VK_RETURN) {
        OnQuery();
        return 1;
    }
    return msg.wParam == VK_ESCAPE ? 1 : 0;
}

bool CFundsweepskfkcxdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kQuery:
            OnQuery();
            return true;
        case kHistory:
        case kToday:
            start_.EnableWindow(id == kHistory);
            end_.EnableWindow(id == kHistory);
            return true;
        default:
            return CFundsweepbasedlg::OnCommand(id, code, control);
    }
}

ui::LResult CFundsweepskfkcxdlg::WindowProc(const ui::Message& msg) {
    if (msg.id == WM_NOTIFY && int(msg.wParam) == kList) {
        if (msg.lParam == NM_CLICK) OnListClick();
        return 1;
    }
    return CFundsweepbasedlg::WindowProc(msg);
}

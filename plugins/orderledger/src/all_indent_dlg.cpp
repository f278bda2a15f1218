#include "all_indent_dlg.h"

#include <algorithm>

#include "base/daily_log.h"
#include "base/plugin_abi.h"
#include "indent_download_dlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "refresh_indent_dlg.h"

namespace ui = platform::ui;
using clientdb::OrderListColumn;

namespace {

constexpr int kPeriod = 34730, kField = 34731, kText = 34735, kValue = 34741, kStart = 34739, kTo = 34742,
              kEnd = 34740, kSearch = 25564, kRefresh = 34736, kGrid = 34732, kFirst = 25484, kPrev = 34743,
              kNext = 34724, kLast = 34725, kPageText = 34799, kPageNumber = 34800, kPageEdit = 34801, kGo = 34744,
              kListButton = CAllIndentChooseList::kListButton, kBack = 14002, kUnpaid = 1248, kUnaudited = 1251;
constexpr int kPayIds[CAllIndentDlg::kRows] = {34790, 34529, 34791, 34775, 34777, 34779,
                                               34781, 34783, 34785, 34787, 34789};
constexpr int kViewIds[CAllIndentDlg::kRows] = {34794, 34773, 34792, 34774, 34776, 34778,
                                                34780, 34782, 34784, 34786, 34788};
constexpr ui::ColorRef kLine = ui::Rgb(72, 198, 238);
constexpr std::uint32_t kPaySavedOrder = 0x403;  // WM_PAY_SAVED_ORDER
constexpr const char* kCaption = orders::kBoxCaption;

// The grid's columns: header, the page-buffer field shown (-1 none), shown
// at start, design width in twips.
struct Column {
    const char* header;
    int field;
    bool shown;
    int twips;
};
constexpr Column kColumns[23] = {
    {"", -1, true, 405},
    {"操作", -1, true, 1590},
    {"订单号", clientdb::kListOrderNo, true, 2205},
    {"订单金额", clientdb::kListAmount, true, 1350},
    {"订单类型", clientdb::kListTypeText, true, 1050},
    {"付款状态", clientdb::kListPayStateText, true, 900},
    {"来源方式", clientdb::kListSourceText, true, 1050},
    {"付款方式", clientdb::kListPayWayText, true, 1050},
    {"下单时间", clientdb::kListOrderDate, true, 2100},
    {"备注", clientdb::kListOutOrderNo, true, 1095},
    {"订单状态", clientdb::kListIndentState, false, 1005},
    {"买家姓名", clientdb::kListBuyerName, false, 1005},
    {"买家联系方式", clientdb::kListBuyContactWay, false, 1800},
    {"邮箱", clientdb::kListEmail, false, 1800},
    {"下订人", clientdb::kListBargainMan, false, 960},
    {"收货人姓名", clientdb::kListRecvMan, false, 1095},
    {"收货人联系方式", clientdb::kListRecvManContactWay, false, 1800},
    {"收货人详细地址", clientdb::kListRecvManAddr, false, 2595},
    {"运费(元)", clientdb::kListCarriage, false, 1020},
    {"服务费(元)", clientdb::kListServicePay, false, 1110},
    {"送货方式", clientdb::kListDeliverWayText, false, 960},
    {"发票信息", clientdb::kListInvoiceInfo, false, 1005},
    {"审核状态", clientdb::kListAuditStateText, false, 1995},
};

// The page-buffer field a header names (-1 none).
int FieldOfHeader(const std::string& header) {
    if (header == "第三方流水") return clientdb::kListOutOrderNo;
    for (const Column& c : kColumns)
        if (c.field >= 0 && header == c.header) return c.field;
    return -1;
}

constexpr int kGridTop = 36, kRowHeight = 26;

void Skin(CUIButton& b, const char* text) {
    b.SetBitmaps(14008, 14007, 14009, 14006, false);
    b.SetCaption(text, 0);
    b.SetFontHeight(12);
}

}  // namespace

bool CCountLink::OnSetCursor(ui::Hwnd, unsigned, unsigned) {
    ui::SetCursor(ui::LoadCursor(ui::IDC_HAND));
    return true;
}

CAllIndentDlg::CAllIndentDlg(ui::Window* parent, ui::Hwnd hostWindow, orders::Settings settings,
                             std::function<std::time_t()> clock)
    : Dialog(parent), host_(hostWindow), settings_(std::move(settings)), clock_(clock), views_(clock),
      chooser_(this) {
    SetTemplate("订单处理", ui::WS_CHILD, {871, 409});
}

CAllIndentDlg::~CAllIndentDlg() {
    if (IsWindow()) ui::SetPreTranslateHook(this, nullptr);
    CloseStore();
}

bool CAllIndentDlg::OpenStore() {
    if (!db_.IsOpen()) (void)db_.Open(orders::StorePathOf(settings_.programDir));
    views_.SetStore(db_.IsOpen() ? &db_ : nullptr);
    return db_.IsOpen();
}

void CAllIndentDlg::CloseStore() {
    views_.SetStore(nullptr);
    db_.Close();
}

bool CAllIndentDlg::OnInitDialog() {
    SetWindowText("订单处理");
    OpenStore();
    CreateBars();
    CreateGrid();
    chooser_.CreateModeless();
    start_.SetTime(CalendarDate::Today());
    end_.SetTime(CalendarDate::Today());
    for (const char* p : {"所有订单", "本月订单", "本周订单", "本日订单"}) period_.AddItem(p);
    for (const std::string& f : orders::SearchFields()) field_.AddItem(f);
    field_.SetCurSel(-1);  // no field until one is chosen
    int all = -1;
    for (int i = 0; i < period_.GetCount(); ++i)
        if (period_.GetLBText(i) == orders::kAllOrders) all = i;
    if (all < 0)
        ui::MessageBox(GetSafeHwnd(), "所有订单初始化失败", kCaption, ui::MB_OK | ui::MB_ICONWARNING);
    else
        period_.SetCurSel(all);
    Apply(views_.ChoosePeriod(true, orders::kAllOrders));
    const int remark = grid_.FindColumn("备注");
    if (remark >= 0) grid_.SetTextMatrix(0, remark, "第三方流水");
    chooser_.Confirm();
    ui::SetPreTranslateHook(this, [this](const ui::Message& m) { return PreTranslate(m); });
    return true;
}

bool CAllIndentDlg::PreTranslate(const ui::Message& msg) {
    constexpr unsigned kTab = 9;
    if (msg.id != ui::WM_KEYDOWN || msg.wParam != kTab || msg.hwnd != listButton_.GetSafeHwnd()) return false;
    if (chooserShown_) {
        // A dialog taking the focus hands it to its first control, as the system's do.
        if (ui::Window* first = chooser_.Box(0)) first->SetFocus();
        else chooser_.SetFocus();
    } else if (ui::Window* parent = GetParent()) {
        parent->SetFocus();
    }
    return true;
}

void CAllIndentDlg::CreateBars() {
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP;
    const std::uint32_t label = ui::WS_CHILD | ui::WS_VISIBLE;
    periodLabel_.Create("常用筛选:", label, {6, 9, 66, 27}, this);
    period_.Create("", child | ui::CBS_DROPDOWNLIST, {66, 6, 166, 28}, this, kPeriod);
    searchLabel_.Create("搜索:", label, {176, 9, 210, 27}, this);
    field_.Create("", child | ui::CBS_DROPDOWNLIST, {210, 6, 320, 28}, this, kField);
    text_.Create("", child | ui::WS_BORDER, {326, 6, 486, 28}, this, kText);
    value_.Create("", ui::WS_CHILD | ui::WS_TABSTOP | ui::CBS_DROPDOWNLIST, {326, 6, 486, 28}, this, kValue);
    start_.Create(ui::WS_CHILD | ui::WS_TABSTOP, {326, 5, 400, 29}, this, kStart);
    to_.Create("至", ui::WS_CHILD, {403, 9, 415, 27}, this, kTo);
    end_.Create(ui::WS_CHILD | ui::WS_TABSTOP, {416, 5, 490, 29}, this, kEnd);
    for (ui::Window* w : std::initializer_list<ui::Window*>{&start_, &end_, &to_, &value_}) w->ShowWindow(ui::SW_HIDE);
    const struct {
        CUIButton* button;
        int id;
        const char* text;
        ui::Rect rect;
    } top[] = {{&search_, kSearch, "搜索", {494, 5, 544, 29}},
               {&refresh_, kRefresh, "手动刷新订单", {552, 5, 652, 29}},
               {&listButton_, kListButton, "列表项>>", {660, 5, 740, 29}},
               {&back_, kBack, "<<返回", {790, 5, 860, 29}},
               {&first_, kFirst, "首页", {500, 352, 545, 374}},
               {&prev_, kPrev, "上一页", {550, 352, 600, 374}},
               {&next_, kNext, "下一页", {605, 352, 655, 374}},
               {&last_, kLast, "尾页", {660, 352, 705, 374}},
               {&go_, kGo, "GO", {800, 352, 840, 374}}};
    for (const auto& b : top) {
        b.button->Create(b.text, child, b.rect, this, b.id);
        Skin(*b.button, b.text);
    }
    pageText_.Create("共0页|共0条", label, {250, 355, 390, 373}, this, kPageText);
    di_.Create("第", label, {395, 355, 410, 373}, this);
    pageNumber_.Create("0", label, {410, 355, 450, 373}, this, kPageNumber);
    ye_.Create("页", label, {452, 355, 468, 373}, this);
    pageEdit_.Create("", child | ui::WS_BORDER, {712, 352, 792, 374}, this, kPageEdit);

    const struct {
        CUILabel* label;
        int id;
        const char* text;
    } reminder[] = {{&reminderText_[0], 1247, "本周未付款订单"}, {&unpaidCount_, kUnpaid, "0"},
                    {&reminderText_[1], 1249, "笔,"},           {&reminderText_[2], 1250, "未审核订单"},
                    {&unauditedCount_, kUnaudited, "0"},         {&reminderText_[3], 1252, "笔,请及时跟进!"}};
    for (const auto& r : reminder) {
        r.label->Create(r.text, label, {6, 385, 100, 403}, this, r.id);
        r.label->SetLabelText(r.text, "");
    }
    unpaidCount_.SetTextColor(ui::Rgb(255, 0, 0));
    unauditedCount_.SetTextColor(ui::Rgb(255, 0, 0));
}

void CAllIndentDlg::CreateGrid() {
    grid_.Create({6, kGridTop, 866, kGridTop + (kRows + 1) * kRowHeight}, this, kGrid);
    grid_.SetRows(kRows + 1);
    grid_.SetCols(23);
    grid_.SetRowHeight(kRowHeight);
    grid_.SetChecksFollowClicks(false);  // a click anywhere in column 0 turns the mark
    for (int c = 0; c < 23; ++c) {
        grid_.SetTextMatrix(0, c, kColumns[c].header);
        designWidths_[c] = kColumns[c].twips / 15;
        grid_.SetColWidth(c, kColumns[c].shown ? designWidths_[c] : 0);
    }
    const std::uint32_t style = ui::WS_CHILD | ui::WS_TABSTOP;
    for (int r = 0; r < kRows; ++r) {
        ui::Rect cell;
        grid_.GetCellRect(r + 1, 1, cell);
        const int x = 6 + cell.left, y = kGridTop + cell.top + 3, w = cell.Width() / 2;
        pay_[r].Create("付款", style, {x + 4, y, x + w - 2, y + kRowHeight - 6}, this, kPayIds[r]);
        Skin(pay_[r], "付款");
        view_[r].Create("查看", style, {x + w + 2, y, x + 2 * w - 4, y + kRowHeight - 6}, this, kViewIds[r]);
        Skin(view_[r], "查看");
    }
}

bool CAllIndentDlg::ColumnShown(const std::string& header) const {
    const int c = grid_.FindColumn(header);
    return c >= 0 && grid_.GetColWidth(c) > 0;
}

void CAllIndentDlg::ApplyColumns(const int* states) {
    const auto& names = CAllIndentChooseList::ColumnNames();
    for (int c = 0; c < grid_.GetCols(); ++c) {
        const std::string header = grid_.GetTextMatrix(0, c);
        for (int k = 0; k < CAllIndentChooseList::kColumns; ++k)
            if (header == names[k]) grid_.SetColWidth(c, states[k] ? designWidths_[c] : 0);
    }
    // The row buttons stay over the operation column wherever it lies.
    for (int r = 0; r < kRows; ++r) {
        ui::Rect cell;
        if (!grid_.GetCellRect(r + 1, 1, cell)) continue;
        const int x = 6 + cell.left, y = kGridTop + cell.top + 3, w = cell.Width() / 2;
        pay_[r].MoveWindow(x + 4, y, w - 6, kRowHeight - 6);
        view_[r].MoveWindow(x + w + 2, y, w - 6, kRowHeight - 6);
    }
}

void CAllIndentDlg::FillGrid() {
    for (int r = 0; r < kRows; ++r) {
        pay_[r].ShowWindow(ui::SW_HIDE);
        view_[r].ShowWindow(ui::SW_HIDE);
    }
    grid_.SetRedraw(false);
    const auto& rows = views_.rows();
    for (int r = 1; r < grid_.GetRows() && r <= kRows; ++r) {
        const clientdb::OrderListRow& row = rows[r - 1];
        if (row.text[clientdb::kListOrderNo].empty()) {
            grid_.SetCellCheckBox(r, 0, false);
            for (int c = 0; c < grid_.GetCols(); ++c) grid_.SetTextMatrix(r, c, "");
            continue;
        }
        pay_[r - 1].ShowWindow(ui::SW_SHOW);
        view_[r - 1].ShowWindow(ui::SW_SHOW);
        grid_.SetCellCheckBox(r, 0, true);
        grid_.SetCellChecked(r, 0, false);
        for (int c = 0; c < grid_.GetCols(); ++c) {
            const int field = FieldOfHeader(grid_.GetTextMatrix(0, c));
            grid_.SetTextMatrix(r, c, field >= 0 ? row.text[field] : std::string());
        }
        pay_[r - 1].EnableWindow(orders::PayButtonEnabled(row));
        view_[r - 1].EnableWindow(true);
    }
    grid_.SetRedraw(true);
}

void CAllIndentDlg::ShowPageTexts() {
    pageText_.SetWindowText(views_.PageText());
    pageNumber_.SetWindowText(std::to_string(views_.page()));
}

void CAllIndentDlg::Box(const std::string& text) {
    ui::MessageBox(GetSafeHwnd(), text, kCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
}

void CAllIndentDlg::Apply(const orders::Outcome& o) {
    if (!o.box.empty()) Box(o.box);
    if (o.clearText) text_.SetWindowText("");
    if (o.clearValue) value_.SetCurSel(-1);
    FillGrid();
    ShowPageTexts();
}

void CAllIndentDlg::UpdateReminder() {
    unpaidCount_.SetLabelText(std::to_string(views_.ReminderCount(1)), "");
    unauditedCount_.SetLabelText(std::to_string(views_.ReminderCount(2)), "");
    // Each text right after the one before, as wide as it is.
    ui::Rect first = reminderText_[0].GetWindowRect();
    ScreenToClient(first);
    ui::ClientDc dc(this);
    CUILabel* line[6] = {&reminderText_[0], &unpaidCount_,    &reminderText_[1],
                         &reminderText_[2], &unauditedCount_, &reminderText_[3]};
    int x = first.left;
    for (int i = 0; i < 6; ++i) {
        const int width = dc.GetTextExtent(line[i]->GetCaption()).cx + 2;
        if (i == 4) x -= 10;
        line[i]->MoveWindow(x, first.top, width, first.Height());
        x += width;
    }
}

void CAllIndentDlg::OnShowWindow(bool show, unsigned status) {
    Dialog::OnShowWindow(show, status);
    if (!show) {
        CloseStore();
        return;
    }
    OpenStore();
    UpdateReminder();
    views_.Reload(true);
    FillGrid();
    ShowPageTexts();
}

void CAllIndentDlg::OnPeriodChosen() {
    refreshFilter_ = 0;
    const int sel = period_.GetCurSel();
    Apply(views_.ChoosePeriod(sel >= 0, sel >= 0 ? period_.GetLBText(sel) : std::string()));
}

void CAllIndentDlg::OnFieldChosen() {
    text_.SetWindowText("");
    const int sel = field_.GetCurSel();
    if (sel < 0) {
        Box(orders::kBadChoice);
        return;
    }
    const std::string field = field_.GetLBText(sel);
    const bool dates = field == orders::kDateField;
    const std::vector<std::string>* values = orders::FieldValues(field);
    for (ui::Window* w : std::initializer_list<ui::Window*>{&start_, &end_, &to_})
        w->ShowWindow(dates ? ui::SW_SHOW : ui::SW_HIDE);
    value_.ShowWindow(values ? ui::SW_SHOW : ui::SW_HIDE);
    text_.ShowWindow(!dates && !values ? ui::SW_SHOW : ui::SW_HIDE);
    if (values) {
        value_.ResetContent();
        // The control sorts its list.
        std::vector<std::string> sorted = *values;
        std::sort(sorted.begin(), sorted.end());
        for (const std::string& v : sorted) value_.AddString(v);
    }
}

void CAllIndentDlg::OnSearch() {
    orders::SearchInput in;
    const int sel = field_.GetCurSel();
    in.fieldSelected = sel >= 0;
    if (sel >= 0) in.field = field_.GetLBText(sel);
    in.text = text_.GetWindowText();
    const int value = value_.GetCurSel();
    in.valueSelected = value >= 0;
    if (value >= 0) in.value = value_.GetLBText(value);
    in.from = start_.GetTime().Text();
    in.to = end_.GetTime().Text();
    const orders::Outcome o = views_.Search(in);
    if (!o.changed && o.box.empty() && !o.clearText && !o.clearValue) return;
    Apply(o);
}

void CAllIndentDlg::OnRefresh() {
    RefreshAnswer answer;
    if (runRefreshFilter) {
        answer = runRefreshFilter();
    } else {
        CRefreshIndentDlg dlg(this, clock_);
        answer.ok = dlg.DoModal() == ui::IDOK;
        answer.range = dlg.m_strRange;
        answer.start = dlg.m_strStart;
        answer.end = dlg.m_strEnd;
        answer.state = dlg.m_strState;
    }
    if (answer.ok) {
        CloseStore();
        orders::Request r;
        r.mode = 1;
        r.range = answer.range;
        r.startDate = answer.start;
        r.endDate = answer.end;
        r.state = answer.state;
        if (runDownload) {
            runDownload(r);
        } else {
            CIndentDownloadDlg download(this, settings_, r);
            download.DoModal();
        }
        refreshFilter_ = orders::RefreshFilter(answer.state);
    }
    OpenStore();
    Apply(views_.Refreshed(refreshFilter_));
    UpdateReminder();
    ShowWindow(ui::SW_SHOW);
}

void CAllIndentDlg::OnGo() {
    const std::string text = pageEdit_.GetWindowText();
    pageEdit_.SetWindowText("");
    Apply(views_.Go(text));
}

void CAllIndentDlg::OnListButton(bool click) {
    if (!click) {  // the chooser hid itself: the label follows
        chooserShown_ = false;
        listButton_.SetCaption("列表项>>", 0);
        return;
    }
    if (!chooserShown_) {
        ui::Rect button = listButton_.GetWindowRect();
        ScreenToClient(button);
        const ui::Rect client = GetClientRect();
        chooser_.MoveWindow(button.left - 15, button.bottom, client.right - (button.left - 15),
                            kGridTop + (kRows + 1) * kRowHeight + 20 - button.bottom);
        chooserShown_ = true;
        chooser_.ShowWindow(ui::SW_SHOW);
        listButton_.SetCaption("列表项<<", 0);
    } else {
        chooser_.ShowWindow(ui::SW_HIDE);  // its notice sets the label
        OnListButton(false);
        Invalidate();
    }
}

void CAllIndentDlg::OnGridClick() {
    const ui::Grid::Cell cell = grid_.GetClickCell();
    if (cell.col != 0 || cell.row < 1 || cell.row > kRows) return;
    if (views_.rows()[cell.row - 1].text[clientdb::kListOrderNo].empty()) return;
    grid_.SetRedraw(false);
    grid_.SetCellChecked(cell.row, 0, !grid_.GetCellChecked(cell.row, 0));
    grid_.SetRedraw(true);
}

void CAllIndentDlg::OpenOrder(int row, bool pay) {
    OrderToOpen order;
    order.pay = pay;
    const auto& rows = views_.rows();
    if (!webOrder_.empty()) {
        order.orderNo = webOrder_;
        for (const auto& r : rows)
            if (r.text[clientdb::kListOrderNo] == order.orderNo) order.note = r.text[clientdb::kListPCAttachNote];
        webOrder_.clear();
    } else if (row >= 0 && row < kRows) {
        order.orderNo = grid_.GetTextMatrix(row + 1, grid_.FindColumn("订单号"));
        order.typeText = grid_.GetTextMatrix(row + 1, grid_.FindColumn("订单类型"));
        order.payWayText = grid_.GetTextMatrix(row + 1, grid_.FindColumn("付款方式"));
        for (const auto& r : rows)
            if (r.text[clientdb::kListOrderNo] == order.orderNo) order.note = r.text[clientdb::kListPCAttachNote];
    }
    if (order.orderNo.empty()) return;
    if (openOrder) openOrder(order);
    if (pay) {
        views_.Reload(false);
        FillGrid();
        ShowPageTexts();
    }
}

void CAllIndentDlg::OnOK() {
    const ui::Hwnd focus = ui::GetFocus();
    // The control or a part of it (a picker's field) has the focus.
    const auto inside = [focus](ui::Window& w) {
        for (ui::Window* at = ui::FromHandle(focus); at; at = at->GetParent())
            if (at == &w) return true;
        return false;
    };
    if (inside(text_) || inside(value_) || inside(start_) || inside(end_)) OnSearch();
    else if (inside(pageEdit_)) OnGo();
}

bool CAllIndentDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    for (int r = 0; r < kRows; ++r) {
        if (int(id) == kPayIds[r] && code == ui::BN_CLICKED) return OpenOrder(r, true), true;
        if (int(id) == kViewIds[r] && code == ui::BN_CLICKED) return OpenOrder(r, false), true;
    }
    switch (id) {
        case kPeriod:
            if (code == ui::CBN_SELCHANGE) OnPeriodChosen();
            return true;
        case kField:
            if (code == ui::CBN_SELCHANGE) OnFieldChosen();
            return true;
        case kSearch:
            OnSearch();
            return true;
        case kRefresh:
            OnRefresh();
            return true;
        case kFirst:
            Apply(views_.First());
            return true;
        case kPrev:
            Apply(views_.Previous());
            return true;
        case kNext:
            Apply(views_.Next());
            return true;
        case kLast:
            Apply(views_.Last());
            return true;
        case kGo:
            OnGo();
            return true;
        case kListButton:
            OnListButton(control != 0);
            return true;
        case kBack:
            ui::PostMessage(host_, WM_HOST_OPENMODULE, 6, 0);
            return true;
        case kUnpaid:
        case kUnaudited:
            if (code == ui::STN_CLICKED) {
                Apply(views_.Reminder(id == kUnpaid ? 1 : 2));
                refreshFilter_ = 0;
            }
            return true;
        default:
            return Dialog::OnCommand(id, code, control);
    }
}

ui::LResult CAllIndentDlg::WindowProc(const ui::Message& msg) {
    // Their pointers only from this process: another one's could only be forged.
    if (msg.id == CAllIndentChooseList::WM_ORDERLIST_COLUMNS) {
        if (msg.lParam && msg.senderPid == 0) ApplyColumns(reinterpret_cast<const int*>(msg.lParam));
        return 1;
    }
    if (msg.id == kPaySavedOrder) {
        if (payOrder && msg.wParam && msg.senderPid == 0) payOrder(reinterpret_cast<const char*>(msg.wParam), ui::Hwnd(msg.lParam));
        return 0;
    }
    if (msg.id == ui::WM_NOTIFY && int(msg.wParam) == kGrid && msg.lParam == ui::GRIDN_CLICK) {
        OnGridClick();
        return 0;
    }
    return Dialog::WindowProc(msg);
}

void CAllIndentDlg::OnPaint() {
    ui::PaintDc dc(this);
    ui::Rect grid = grid_.GetWindowRect();
    ScreenToClient(grid);
    dc.FillSolidRect({grid.left - 2, grid.top, grid.left, grid.bottom - 25}, kLine);
    dc.FillSolidRect({grid.left, grid.top - 2, grid.right - 20, grid.top}, kLine);
}

bool CAllIndentDlg::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    return true;
}

std::optional<ui::Brush> CAllIndentDlg::OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned ctlColor) {
    if (ctlColor != ui::CTLCOLOR_STATIC || !dynamic_cast<ui::Static*>(child)) return std::nullopt;
    dc.SetBkMode(ui::TRANSPARENT);
    return ui::Brush::Hollow();
}

#include "alertwindow/notice_pages.h"

#include <cstdio>
#include <cstdlib>

#include "alertwindow/alertwindow_dlg.h"
#include "base/gbk_cut.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"

namespace ui = platform::ui;

namespace {

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

constexpr ui::ColorRef kLabelGrey = ui::Rgb(42, 42, 42);
constexpr ui::ColorRef kRowBlue = ui::Rgb(66, 66, 255);
constexpr int kRowCursor = 137;

}  // namespace

// ---- the page rules ----

int NoticePageCount(int records) { return records / kRowsPerPage + (records % kRowsPerPage ? 1 : 0); }

std::string NoticePageLabel(int page, int pages, int records) {
    char text[80];
    std::snprintf(text, sizeof text, "第%d页 共%d页|共%d条 每页12条", page, pages, records);
    return text;
}

std::vector<int> NoticePageIndexes(int records, int page) {
    std::vector<int> out;
    const int low = records - kRowsPerPage * page;
    for (int i = low + kRowsPerPage - 1; i >= low && i >= 0; --i)
        if (i < records) out.push_back(i);
    return out;
}

bool NoticePageShown(int page, int lastPageCount) { return page == 1 || (page >= 1 && page <= lastPageCount); }

std::string NoticeRowTitle(const NoticeRecord& record) {
    if (record.Title.empty()) return {};
    const char* prefix = "";
    switch (NoticeNumber(record.Type)) {
        case 0: prefix = "【续费通知】 "; break;
        case 1: prefix = "【紧急通知】 "; break;
        case 4: prefix = "【温馨提示】 "; break;
        default: break;
    }
    return CutGbkText(Trimmed(prefix + record.Title), 60);
}

// ---- the pager ----

CUINavigator::CUINavigator()
    : colors_{ui::Rgb(23, 23, 255), ui::Rgb(79, 0, 102), ui::Rgb(79, 0, 102), ui::Rgb(204, 204, 204)} {}

CUINavigator::~CUINavigator() = default;

bool CUINavigator::Create(ui::Window* parent, const ui::Rect& rect, int id) {
    return Window::Create("CUIToolBar", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, rect, parent, id);
}

void CUINavigator::SetGoBitmaps(int normal, int hover, int pressed, int disabled) {
    goBitmaps_[0] = normal;
    goBitmaps_[1] = hover;
    goBitmaps_[2] = pressed;
    goBitmaps_[3] = disabled;
}

int CUINavigator::ItemsWidth() const {
    int sum = 0;
    for (const auto& item : items_) sum += item.first;
    return sum;
}

CUIButton* CUINavigator::AddButton(const std::string& text, int width, int id, bool visible) {
    auto button = std::make_unique<CUIButton>();
    const int x = ItemsWidth();
    button->Create(text, ui::WS_CHILD, ui::Rect{x, 0, x + width, GetClientRect().Height()}, this, id);
    button->SetTextColors(colors_[0], colors_[1], colors_[2], colors_[3]);
    button->ShowWindow(visible ? ui::SW_SHOW : ui::SW_HIDE);
    items_.emplace_back(width, std::move(button));
    return items_.back().second.get();
}

void CUINavigator::AddEdit() {
    const int x = ItemsWidth();
    edit_.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER | ui::WS_TABSTOP,
                 ui::Rect{x, 0, x + 35, GetClientRect().Height() - 2}, this, kEditId);
    edit_.SetValidator([](const std::string& t) { return t.find_first_not_of("0123456789") == std::string::npos; });
}

void CUINavigator::Build() {
    auto grey = [](CUIButton* b) {
        b->EnableWindow(false);
        b->SetTextColors(kLabelGrey, kLabelGrey, kLabelGrey, kLabelGrey);
    };
    grey(AddButton(NoticePageLabel(1, 1, 12), 173, kPageLabelId, true));
    AddButton("首页", 35, kFirstId, true);
    AddButton("上一页", 45, kPreviousId, true);
    AddButton("下一页", 45, kNextId, true);
    AddButton("尾页", 35, kLastId, true);
    grey(AddButton("转到第", 45, kPageLabelId, true));
    AddEdit();
    const int sum = ItemsWidth();
    const ui::Rect at = GetWindowRect();
    ui::Rect mine = at;
    if (ui::Window* parent = GetParent()) parent->ScreenToClient(mine);
    MoveWindow(mine.left, mine.top, sum + 75, 20);
    go_.Create("", ui::WS_CHILD, ui::Rect{sum + 40, 0, sum + 60, 20}, this, kGoId);
    go_.SetTextColors(colors_[0], colors_[1], colors_[2], colors_[3]);
    go_.SetBitmaps(goBitmaps_[0], goBitmaps_[1], goBitmaps_[2], goBitmaps_[3], false);
    go_.ShowWindow(ui::SW_SHOW);
    totalWidth_ = sum + 80;
}

std::string CUINavigator::GetEditText() const { return edit_.GetWindowText(); }

void CUINavigator::SetPageText(const std::string& text) {
    if (items_.empty()) return;
    items_.front().second->SetWindowText(text);
    items_.front().second->SetCaption(text, 0);  // what the button draws
}

void CUINavigator::OnPaint() {
    ui::PaintDc dc(this);
    const int h = GetClientRect().Height();
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, ui::Rgb(200, 200, 200)));
    int x = 0;
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) {
        x += items_[i].first;
        dc.MoveTo(x, 5);
        dc.LineTo(x, h - 5);
    }
}

bool CUINavigator::OnCommand(unsigned id, unsigned /*code*/, ui::Hwnd /*control*/) {
    int command = 0;
    switch (id) {
        case kFirstId: command = 1; break;
        case kPreviousId: command = 2; break;
        case kNextId: command = 3; break;
        case kLastId: command = 4; break;
        case kGoId: command = 5; break;
        default: return false;
    }
    if (notify_) notify_->SendMessage(WM_UINAV_COMMAND, ui::WParam(command), 0);
    return true;
}

// ---- the list page ----

CTelmsgtabledlg::CTelmsgtabledlg(CalertwindowDlg& app, ui::Window* parent) : Dialog(parent), app_(app) {
    SetTemplate("", ui::WS_CHILD, ui::Size{715, 460});
}

bool CTelmsgtabledlg::OnInitDialog() {
    const ui::HCursor cursor = ui::LoadCursorResource(kRowCursor);
    for (int row = 1; row <= kRowsPerPage; ++row) {
        const int y = 50 + (row - 1) * 30;
        Title(row).Create("", ui::WS_CHILD, ui::Rect{40, y, 540, y + 22}, this, TitleId(row));
        Date(row).Create("", ui::WS_CHILD, ui::Rect{560, y, 700, y + 22}, this, DateId(row));
        Date(row).SetLink(false);
        Title(row).SetLinkCursor(cursor);
    }
    ClearRows();
    pager_.Create(this, ui::Rect{10, 12, 410, 32}, kPagerId);
    pager_.SetGoBitmaps(157, 156, 158, 155);
    pager_.ShowWindow(ui::SW_SHOW);
    pager_.Build();
    pager_.SetNotifyWindow(this);
    created_ = true;
    const ui::Rect r = GetClientRect();
    OnSize(0, r.Width(), r.Height());
    return true;
}

void CTelmsgtabledlg::OnSize(unsigned type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    if (!created_) return;
    pager_.MoveWindow((cx - pager_.TotalWidth()) / 2, cy - 40, pager_.TotalWidth(), 20);
}

void CTelmsgtabledlg::OnPaint() {
    ui::PaintDc dc(this);
    ui::Image back;
    if (back.LoadResource(151)) dc.DrawImage(back, 20, 40);
}

void CTelmsgtabledlg::OnShowWindow(bool show, unsigned status) {
    Dialog::OnShowWindow(show, status);
    if (show) Refresh();
}

void CTelmsgtabledlg::Refresh() {
    if (!created_) return;
    ClearRows();
    ShowPage(kind_, 1);
}

void CTelmsgtabledlg::ClearRows() {
    const ui::HCursor cursor = ui::LoadCursorResource(kRowCursor);
    for (int row = 1; row <= kRowsPerPage; ++row) {
        for (CLabel* l : {&Title(row), &Date(row)}) {
            l->SetText("");
            l->ShowWindow(ui::SW_HIDE);
        }
        Title(row).SetLinkCursor(cursor);
    }
}

void CTelmsgtabledlg::ShowPage(int kind, int page) {
    if (!NoticePageShown(page, pages_)) return;
    // Only the twelve records shown are copied out of the list.
    const int count = int(app_.store().Size(kind));
    pages_ = NoticePageCount(count);
    pager_.SetPageText(NoticePageLabel(page, pages_, count));
    ClearRows();
    const auto indexes = NoticePageIndexes(count, page);
    if (!indexes.empty()) {
        const auto records = app_.store().Slice(kind, std::size_t(indexes.back()), indexes.size());
        for (std::size_t i = 0; i < indexes.size() && i < records.size(); ++i) {
            const int row = int(i) + 1;
            ShowRow(records[records.size() - 1 - i], Title(row), Date(row));
        }
    }
    if (ui::Window* parent = GetParent()) parent->Invalidate();
    page_ = page;
}

void CTelmsgtabledlg::ShowRow(const NoticeRecord& record, CLabel& title, CLabel& date) {
    const std::string text = NoticeRowTitle(record);
    if (text.empty()) return;
    title.SetText(text);
    date.SetText(record.SendDate);
    title.SetDataText(record.Id);
    title.SetOwnerWindow(this);
    title.SetLink(true);
    title.SetTextColor(kRowBlue);
    title.SetLinkCursor(ui::LoadCursorResource(kRowCursor));
    title.SetFontSize(record.read ? 13 : 12);
    title.SetFontBold(!record.read);
    title.ShowWindow(ui::SW_SHOW);
    date.ShowWindow(ui::SW_SHOW);
}

void CTelmsgtabledlg::OnPagerCommand(int command) {
    switch (command) {
        case 1: ShowPage(kind_, 1); break;
        case 2: ShowPage(kind_, page_ - 1); break;
        case 3: ShowPage(kind_, page_ + 1); break;
        case 4: ShowPage(kind_, pages_); break;
        case 5: {
            const std::string typed = Trimmed(pager_.GetEditText());
            if (!typed.empty()) ShowPage(kind_, std::atoi(typed.c_str()));
            break;
        }
        default: break;
    }
}

void CTelmsgtabledlg::OnRowClick(CLabel& title) {
    app_.OpenNotice(kind_, title.GetDataText());
    title.SetFontBold(false);
    title.SetFontSize(13);
    if (ui::Window* parent = GetParent()) {
        ui::Rect r = title.GetWindowRect();
        parent->ScreenToClient(r);
        r = {r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
        parent->InvalidateRect(&r);
    }
}

bool CTelmsgtabledlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    for (int row = 1; row <= kRowsPerPage; ++row)
        if (int(id) == TitleId(row) && code == ui::STN_CLICKED) {
            OnRowClick(Title(row));
            return true;
        }
    return Dialog::OnCommand(id, code, control);
}

ui::LResult CTelmsgtabledlg::WindowProc(const ui::Message& msg) {
    if (msg.id == WM_UINAV_COMMAND) {
        OnPagerCommand(int(msg.wParam));
        return 0;
    }
    return Dialog::WindowProc(msg);
}

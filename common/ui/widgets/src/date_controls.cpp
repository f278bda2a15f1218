/*
 * Draws and runs a month calendar, a date field that drops that calendar down, and a panel holding
 * two such fields. Dates are turned into day numbers so that range checks and the 42-cell grid
 * become plain arithmetic. A click in the calendar stores the date and sends MCN_SELECT to its
 * parent window. In the drop-down that parent is the popup, which relays the message to the field;
 * the field copies the date, hides the popup and notifies its own parent.
 */
#include "widgets/date_controls.h"

#include <cstdio>
#include <ctime>

#include "platform/ui/dc.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {

constexpr int kTitleHeight = 22;
constexpr int kWeekHeight = 18;

// Days from the civil calendar and back (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so the leap day falls at the end of a year: January and
    // February belong to the year before. 1970-01-01 becomes year 1969, era 4, year of era 369,
    // day of year 306 and day of era 135080; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    // C++ division rounds towards zero, so negative years are shifted by 399 first to get the
    // floor; yoe then stays within 0 to 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}


}  // namespace

long CalendarDate::DayNumber() const { return DaysFromCivil(year, month, day); }

CalendarDate CalendarDate::FromDayNumber(long z) {
    // Inverse of DaysFromCivil. Day 0 becomes 719468: era 4, day of era 135080, year of era 369,
    // day of year 306, mp 10, hence January 1. The year comes out as 1969 and the m <= 2 term
    // raises it to 1970.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // The corrections take out the leap days gathered so far, so that dividing by 365 cannot run
    // into the next year on the last day of a leap cycle.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400 + (m <= 2)), m, d};
}

CalendarDate CalendarDate::Today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string CalendarDate::Text() const {
    char text[16];
    // The remainders bound each field's digits, so whatever the members hold the text fits the 16
    // bytes. A date of zeros prints as 0000-00-00.
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", year % 10000, month % 100, day % 100);
    return text;
}

// ---- month calendar --------------------------------------------------------------

bool CMonthCalCtrl::Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, int id) {
    const CalendarDate today = CalendarDate::Today();
    year_ = today.year;
    month_ = today.month;
    return Window::Create("", style, rect, parent, id);
}

// A null bound leaves that side open, see InRange. The selection is not checked against the new
// limits.
void CMonthCalCtrl::SetRange(const CalendarDate& min, const CalendarDate& max) {
    min_ = min;
    max_ = max;
    Invalidate(true);
}

void CMonthCalCtrl::SetCurSel(const CalendarDate& date) {
    selected_ = date;
    // A null date clears the selection but leaves the displayed month where it was.
    if (!date.IsNull()) ShowMonth(date.year, date.month);
}

void CMonthCalCtrl::ShowMonth(int year, int month) {
    year_ = year;
    month_ = month;
    Invalidate(true);
}

// Both limits are inclusive: a date equal to min_ or max_ is accepted.
bool CMonthCalCtrl::InRange(const CalendarDate& d) const {
    if (!min_.IsNull() && d.DayNumber() < min_.DayNumber()) return false;
    if (!max_.IsNull() && d.DayNumber() > max_.DayNumber()) return false;
    return true;
}

CalendarDate CMonthCalCtrl::FirstCell() const {
    const long first = DaysFromCivil(year_, month_, 1);
    // The remainder lies between -6 and 6 for dates on either side of 1970; adding 11 makes it
    // positive and shifts day 0 to 4, Thursday. For February 1970, first is 31: 3 + 11 = 14,
    // remainder 0, a Sunday, so the grid starts on the 1st itself.
    const int weekday = int((first % 7 + 11) % 7);  // 1970-01-01 was a Thursday; 0 is Sunday
    return CalendarDate::FromDayNumber(first - weekday);
}

int CMonthCalCtrl::CellWidth() const { return GetClientRect().Width() / 7; }
// Six rows suffice: at most 6 leading days plus 31 make 37 of the 42 cells. Division drops the
// remainder, so a height of 150 gives rows of 18 and leaves 2 pixels unused at the bottom.
int CMonthCalCtrl::CellHeight() const { return (GetClientRect().Height() - kTitleHeight - kWeekHeight) / 6; }

ui::Rect CMonthCalCtrl::PrevArrowRect() const { return {2, 2, 22, kTitleHeight - 2}; }
ui::Rect CMonthCalCtrl::NextArrowRect() const {
    const int w = GetClientRect().Width();
    return {w - 22, 2, w - 2, kTitleHeight - 2};
}

// Returns false and leaves rc alone for days outside the displayed month, even where the grid has
// a cell for them. OnPaint and OnLButtonDown both use this geometry, which keeps clicks matched to
// what is drawn.
bool CMonthCalCtrl::GetDayRect(const CalendarDate& date, ui::Rect& rc) const {
    const long offset = date.DayNumber() - FirstCell().DayNumber();
    if (offset < 0 || offset >= 42 || date.month != month_) return false;
    const int col = int(offset % 7), row = int(offset / 7);
    const int x = col * CellWidth(), y = kTitleHeight + kWeekHeight + row * CellHeight();
    rc = {x, y, x + CellWidth(), y + CellHeight()};
    return true;
}

void CMonthCalCtrl::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect client = GetClientRect();
    dc.FillSolidRect(client, ui::Rgb(255, 255, 255));
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, ui::Rgb(128, 128, 128)));
    dc.SelectObject(ui::Brush::Hollow());
    dc.Rectangle(client);
    dc.FillSolidRect({1, 1, client.right - 1, kTitleHeight}, ui::Rgb(72, 198, 238));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(255, 255, 255));
    char title[32];
    std::snprintf(title, sizeof title, "%d年%d月", year_, month_);
    dc.DrawText(title, ui::Rect{0, 0, client.right, kTitleHeight}, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    dc.DrawText("<", PrevArrowRect(), ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    dc.DrawText(">", NextArrowRect(), ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    static const char* const kWeek[] = {"日", "一", "二", "三", "四", "五", "六"};
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    for (int c = 0; c < 7; ++c)
        dc.DrawText(kWeek[c], ui::Rect{c * CellWidth(), kTitleHeight, (c + 1) * CellWidth(), kTitleHeight + kWeekHeight},
                    ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    const long first = FirstCell().DayNumber();
    for (int i = 0; i < 42; ++i) {
        const CalendarDate d = CalendarDate::FromDayNumber(first + i);
        // Cells of the neighbouring months stay blank. Past this test the day is in the month and
        // in the grid, so GetDayRect cannot fail and its result needs no check.
        if (d.month != month_) continue;
        ui::Rect rc;
        GetDayRect(d, rc);
        if (d == selected_) dc.FillSolidRect(rc, ui::Rgb(0, 128, 255));
        dc.SetTextColor(d == selected_ ? ui::Rgb(255, 255, 255)
                                       : InRange(d) ? ui::Rgb(0, 0, 0) : ui::Rgb(170, 170, 170));
        dc.DrawText(std::to_string(d.day), rc, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    }
}

void CMonthCalCtrl::OnLButtonDown(unsigned, ui::Point pt) {
    SetFocus();
    if (PrevArrowRect().Contains(pt)) {
        // The year changes together with the month: back from January 2024 shows December 2023.
        // The arrows ignore the limits of SetRange, which apply to choosing a day.
        ShowMonth(month_ == 1 ? year_ - 1 : year_, month_ == 1 ? 12 : month_ - 1);
        return;
    }
    if (NextArrowRect().Contains(pt)) {
        ShowMonth(month_ == 12 ? year_ + 1 : year_, month_ == 12 ? 1 : month_ + 1);
        return;
    }
    const long first = FirstCell().DayNumber();
    for (int i = 0; i < 42; ++i) {
        const CalendarDate d = CalendarDate::FromDayNumber(first + i);
        ui::Rect rc;
        if (!GetDayRect(d, rc) || !rc.Contains(pt)) continue;
        if (!InRange(d)) return;  // no future dates, for one
        // The selection must be stored before the message goes out: SendMessage returns after the
        // receiver has handled it, and CDateTimeCtrl reads GetCurSel in that handler.
        selected_ = d;
        Invalidate(true);
        ui::SendMessage(GetParentHwnd(), WM_NOTIFY, ui::WParam(GetDlgCtrlID()), MCN_SELECT);
        return;
    }
}

// ---- date field ------------------------------------------------------------------

// The drop-down window; passes its calendar's choice on to the field.
class CDateTimeCtrl::Popup : public ui::Window {
public:
    explicit Popup(ui::Hwnd field) : field_(field) {}
    ui::LResult WindowProc(const ui::Message& msg) override {
        // The calendar is this window's child, so its notification arrives here. It is passed on
        // unchanged, still with the calendar's control id in wParam.
        if (msg.id == WM_NOTIFY) return ui::SendMessage(field_, msg.id, msg.wParam, msg.lParam);
        return Window::WindowProc(msg);
    }

private:
    ui::Hwnd field_;
};

CDateTimeCtrl::~CDateTimeCtrl() {
    // The calendar was created as a child of the popup's window, so it goes first; the explicit
    // order does not depend on how the members are declared.
    calendar_.reset();
    popup_.reset();
}

bool CDateTimeCtrl::Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, int id) {
    return Window::Create("", style, rect, parent, id);
}

void CDateTimeCtrl::SetTime(const CalendarDate& date) {
    date_ = date;
    Invalidate(true);
}

void CDateTimeCtrl::DropDown() {
    // Both windows are built on the first drop-down and then merely hidden and shown again. The
    // 182 pixels divide into seven columns of exactly 26.
    if (!popup_) {
        popup_ = std::make_unique<Popup>(GetSafeHwnd());
        ui::Rect at = GetWindowRect();
        popup_->Create("", ui::WS_POPUP, {at.left, at.bottom, at.left + 182, at.bottom + 150}, nullptr);
        calendar_ = std::make_unique<CMonthCalCtrl>();
        calendar_->Create(ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 182, 150}, popup_.get(), 1);
    }
    // Repeated at every opening, because SetTime may have changed the date since the last one; it
    // also brings the calendar back to that date's month.
    calendar_->SetCurSel(date_);
    popup_->ShowWindow(ui::SW_SHOW);
    calendar_->SetFocus();
}

ui::LResult CDateTimeCtrl::WindowProc(const ui::Message& msg) {
    if (msg.id == WM_NOTIFY && msg.lParam == MCN_SELECT) {
        // The date is taken over before the owner is told, so the owner can read the new value
        // inside its handler. The message sent on carries this field's own control id, not the
        // calendar's.
        SetTime(calendar_->GetCurSel());
        popup_->ShowWindow(ui::SW_HIDE);
        ui::SendMessage(GetParentHwnd(), WM_NOTIFY, ui::WParam(GetDlgCtrlID()), MCN_SELECT);
        return 0;
    }
    return Window::WindowProc(msg);
}

void CDateTimeCtrl::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect rc = GetClientRect();
    dc.FillSolidRect(rc, ui::Rgb(255, 255, 255));
    dc.Draw3dRect(rc, ui::Rgb(128, 128, 128), ui::Rgb(128, 128, 128));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(0);
    ui::Rect text = rc;
    // Keeps the right 18 pixels free for the arrow, whose centre lies 9 pixels from the edge.
    text.right -= 18;
    dc.DrawText(date_.Text(), text, ui::DT_RIGHT | ui::DT_VCENTER | ui::DT_SINGLELINE);
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, 0));
    const int x = rc.right - 9, y = rc.Height() / 2 + 2;
    // Four rows drawn upwards from the tip, 1, 3, 5 and 7 pixels wide, form a triangle pointing
    // down. LineTo leaves out its end point, hence the + 1.
    for (int i = 0; i < 4; ++i) {
        dc.MoveTo(x - i, y - i);
        dc.LineTo(x + i + 1, y - i);
    }
}

void CDateTimeCtrl::OnLButtonDown(unsigned, ui::Point) { DropDown(); }

// ---- date-range panel ------------------------------------------------------------

bool CDatepanter::Create(const ui::Rect& rect) {
    if (!Window::Create("", ui::WS_CHILD | ui::WS_VISIBLE, rect, parent_, 8035)) return false;
    const int h = rect.Height();
    // The 24 pixels are the label's 16 plus a gap of 4 on each side. A width of 224 gives fields
    // at 0 to 100 and 124 to 224 with the label at 104 to 120.
    const int w = (rect.Width() - 24) / 2;
    m_dateStart.Create(ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, w, h}, this, 8087);
    to_.Create("至", ui::WS_CHILD | ui::WS_VISIBLE, {w + 4, 0, w + 20, h}, this, 8089);
    m_dateEnd.Create(ui::WS_CHILD | ui::WS_VISIBLE, {w + 24, 0, 2 * w + 24, h}, this, 8088);
    return true;
}

void CDatepanter::OnPaint() { ui::PaintDc dc(this); }

#include "date_dlg.h"

#include "base/local_time.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"

namespace ui = platform::ui;

namespace fund {

int DaysInPreviousMonths(const CalendarDate& from, int n) {
    CalendarDate at = from;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const CalendarDate lastOfPrevious = CalendarDate::FromDayNumber(CalendarDate{at.year, at.month, 1}.DayNumber() - 1);
        total += lastOfPrevious.day;
        at = CalendarDate::FromDayNumber(at.DayNumber() - lastOfPrevious.day);
    }
    return total;
}

int PresetDaysBack(const CalendarDate& today, int preset) {
    switch (preset) {
        case 1:
            return 7;
        case 2:
            return 15;
        case 3:
        case 4:
        case 5:
            return DaysInPreviousMonths(today, preset - 2);
        default:
            return 3;
    }
}

CalendarDate TodayDate() {
    const LocalTime t = NowLocal();
    return {t.year, t.month, t.day};
}

}  // namespace fund

namespace {
CalendarDate DaysBefore(const CalendarDate& d, int days) {
    return CalendarDate::FromDayNumber(d.DayNumber() - days);
}
}  // namespace

CSelectdatedlg::CSelectdatedlg(ui::Window* owner) : Dialog(owner) {
    SetTemplate("选择时间段", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{321, 180});
}

bool CSelectdatedlg::OnInitDialog() {
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    quick_.Create("快速选择时间段", child, {15, 15, 110, 31}, this, 13079);
    presets_.Create("", child | ui::CBS_DROPDOWNLIST, {115, 12, 300, 34}, this, kPreset);
    for (const char* t : {"3天", "7天", "15天", "一个月", "两个月", "三个月"}) presets_.AddString(t);
    presets_.SetCurSel(m_nPreset);
    startLabel_.Create("起始日期", child, {15, 45, 110, 61}, this, 13080);
    start_.Create(child, {115, 42, 300, 64}, this, kStart);
    endLabel_.Create("结束日期", child, {15, 75, 110, 91}, this, 13122);
    end_.Create(child, {115, 72, 300, 94}, this, kEnd);
    note_.Create("*可自行选择时间", child, {115, 100, 300, 116}, this, 0);
    note_.SetTextColor(0x0000FF);
    for (CUILabel* l : {&quick_, &startLabel_, &endLabel_}) l->SetTextColor(0x000000);
    ok_.Create("确定", child, {80, 145, 150, 170}, this, kOk);
    cancel_.Create("取消", child, {170, 145, 240, 170}, this, kCancel);
    for (CUIButton* b : {&ok_, &cancel_}) b->SetBitmaps(13038, 13037, 13035, 13036, false);
    ok_.SetCaption("确定", 0);
    cancel_.SetCaption("取消", 0);
    // On opening only the day presets move the start; the month presets wait for a choice.
    const CalendarDate today = fund::TodayDate();
    start_.SetTime(DaysBefore(today, m_nPreset >= 0 && m_nPreset <= 2 ? fund::PresetDaysBack(today, m_nPreset) : 3));
    end_.SetTime(today);
    return true;
}

void CSelectdatedlg::OnPresetChanged() {
    const CalendarDate today = fund::TodayDate();
    start_.SetTime(DaysBefore(today, fund::PresetDaysBack(today, presets_.GetCurSel())));
}

void CSelectdatedlg::OnConfirm() {
    const CalendarDate from = start_.GetTime(), to = end_.GetTime();
    if (to.DayNumber() < from.DayNumber()) {
        ui::MessageBox(GetSafeHwnd(), "结束日期不能早于起始日期，请重新选择！", "提示", ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    // Confirmed only by an accepted range.
    m_bConfirmed = true;
    m_nPreset = presets_.GetCurSel();
    m_strStart = from.Text();
    m_strEnd = to.Text();
    EndDialog(ui::IDOK);
}

void CSelectdatedlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect rc = GetClientRect();
    dc.FillSolidRect(rc, ui::Rgb(255, 255, 255));
    dc.FillSolidRect({rc.left, rc.bottom - 45, rc.right, rc.bottom}, 0xF1EFAB);
}

bool CSelectdatedlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kPreset && code == ui::CBN_SELCHANGE) {
        OnPresetChanged();
        return true;
    }
    if (id == kOk) {
        OnConfirm();
        return true;
    }
    if (id == kCancel) {
        EndDialog(ui::IDCANCEL);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

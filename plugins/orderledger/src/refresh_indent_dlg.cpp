#include "refresh_indent_dlg.h"

#include "orderledger/order_views.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_frame.h"

namespace ui = platform::ui;

namespace {

constexpr int kRadioIds[3] = {35339, 35184, 35183};
constexpr int kPeriodList = 35338, kStateList = 35185;
constexpr ui::ColorRef kBackground = ui::Rgb(246, 251, 255);

}  // namespace

CRefreshIndentDlg::CRefreshIndentDlg(ui::Window* parent, std::function<std::time_t()> clock)
    : Dialog(parent), clock_(std::move(clock)) {
    SetTemplate("订单下载", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {380, 230});
}

bool CRefreshIndentDlg::OnInitDialog() {
    (void)ui::SetWindowIcons(GetSafeHwnd(), 14012, 14012);
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP;
    const char* radioTexts[3] = {"自定义时间段", "自定义日期", "全部订单"};
    for (int i = 0; i < 3; ++i)
        radios_[i].Create(radioTexts[i], child | ui::BS_AUTORADIOBUTTON,
                          {20 + i * 115, 15, 20 + i * 115 + 110, 35}, this, kRadioIds[i]);
    const std::uint32_t label = ui::WS_CHILD | ui::WS_VISIBLE;
    timeLabel_.Create("订单时间:", label, {20, 55, 95, 75}, this, 25529);
    period_.Create("", child | ui::CBS_DROPDOWNLIST, {100, 52, 260, 76}, this, kPeriodList);
    for (const char* p : {"今日内订单", "3天内订单", "5天内订单", "7天内订单", "15天内订单", "30天内订单"})
        period_.AddString(p);
    fromLabel_.Create("下单日期:从", label, {20, 55, 95, 75}, this, 25523);
    start_.Create(child, {100, 52, 200, 76}, this, 34739);
    toLabel_.Create("到", label, {206, 55, 222, 75}, this, 25524);
    end_.Create(child, {226, 52, 326, 76}, this, 34740);
    stateLabel_.Create("订单状态:", label, {20, 95, 95, 115}, this, 25528);
    state_.Create("", child | ui::CBS_DROPDOWNLIST, {100, 92, 260, 116}, this, kStateList);
    // The control sorts its list: in GBK order these come as they stand.
    for (const char* s : {"所有状态", "未付款", "已付款"}) state_.AddString(s);
    hintLabel_.Create("温馨提示:", label, {20, 55, 95, 75}, this, 25530);
    hintText_.Create("全部订单下载数据量较大，\n\n请在网络闲时下载,如需现在下载，请继续点击确认", label,
                     {100, 55, 360, 130}, this, 25531);
    const struct {
        CUIButton* button;
        int id;
        const char* text;
        int left;
    } buttons[] = {{&ok_, ui::IDOK, "确定", 90}, {&cancel_, ui::IDCANCEL, "取消", 210}};
    for (const auto& b : buttons) {
        b.button->Create(b.text, child, {b.left, 180, b.left + 80, 206}, this, b.id);
        b.button->SetBitmaps(14008, 14007, 14009, 14006, false);
        b.button->SetCaption(b.text, 0);
        b.button->SetFontHeight(12);
    }
    period_.SetCurSel(0);
    state_.SetCurSel(0);
    const std::time_t now = clock_();
    std::tm tm{};
    localtime_r(&now, &tm);
    const CalendarDate today{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    start_.SetTime(today);
    end_.SetTime(today);
    Choose(0);
    return true;
}

void CRefreshIndentDlg::Choose(int choice) {
    if (choice < 0 || choice > 2) return;
    choice_ = choice;
    for (int i = 0; i < 3; ++i) radios_[i].SetCheck(i == choice ? 1 : 0);
    Layout();
}

void CRefreshIndentDlg::Layout() {
    const auto show = [](ui::Window& w, bool on) { w.ShowWindow(on ? ui::SW_SHOW : ui::SW_HIDE); };
    show(timeLabel_, choice_ == 0);
    show(period_, choice_ == 0);
    for (ui::Window* w : std::initializer_list<ui::Window*>{&fromLabel_, &toLabel_, &start_, &end_}) show(*w, choice_ == 1);
    show(stateLabel_, choice_ != 2);
    show(state_, choice_ != 2);
    show(hintLabel_, choice_ == 2);
    show(hintText_, choice_ == 2);
}

bool CRefreshIndentDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    for (int i = 0; i < 3; ++i) {
        if (int(id) == kRadioIds[i] && code == ui::BN_CLICKED) {
            if (radios_[i].GetCheck()) Choose(i);
            return true;
        }
    }
    return Dialog::OnCommand(id, code, control);
}

void CRefreshIndentDlg::OnOK() {
    if (choice_ == 2) {
        m_strRange = orders::kAllOrders;
        EndDialog(ui::IDOK);
        return;
    }
    if (choice_ == 0) {
        const int entry = period_.GetCurSel();
        if (entry < 0 || entry >= int(std::size(orders::kRecentDays))) return;
        const orders::Range r = orders::RecentDays(orders::kRecentDays[entry], clock_());
        m_strStart = r.start;
        m_strEnd = r.end;
        if (state_.GetCurSel() < 0) return;
    } else {
        // As entered: the order of the two dates is the user's.
        m_strStart = start_.GetTime().Text();
        m_strEnd = end_.GetTime().Text();
        if (state_.GetCurSel() < 0) {
            ui::MessageBox(GetSafeHwnd(), orders::kBadChoice, orders::kBoxCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
            return;
        }
    }
    m_strState = state_.GetLBText(state_.GetCurSel());
    EndDialog(ui::IDOK);
}

bool CRefreshIndentDlg::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), kBackground);
    return true;
}

std::optional<ui::Brush> CRefreshIndentDlg::OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned ctlColor) {
    if (ctlColor != ui::CTLCOLOR_STATIC && ctlColor != ui::CTLCOLOR_BTN) return std::nullopt;
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(child && child->GetDlgCtrlID() == 25530 ? ui::Rgb(255, 0, 0) : ui::Rgb(0, 0, 0));
    return ui::Brush(kBackground);
}

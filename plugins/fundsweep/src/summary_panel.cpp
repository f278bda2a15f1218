#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/daily_log.h"
#include "base/url_opener.h"
#include "date_dlg.h"
#include "maindlg.h"
#include "pages.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "remitdesk/settings.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {
constexpr const char* kTag = "资金归集";
// The day buttons' pictures by weekday (0 Sunday): normal, then hover, down and disabled.
constexpr int kDayPictures[7][2] = {{13062, 13061}, {13068, 13067}, {13064, 13063}, {13066, 13065},
                                    {13070, 13069}, {13072, 13071}, {13074, 13073}};
constexpr int kRowTop = 150, kRowHeight = 32;

int Weekday(const CalendarDate& d) {
    return int(((d.DayNumber() % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}
}  // namespace

void CFundsweepskfkdlg::CreateSummaryPanel() {
    const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
    for (int k = 0; k < fund::kSummaryKinds; ++k) {
        const int y = kRowTop + k * kRowHeight;
        ticks_[k].Create("", child, {365, y + 7, 383, y + 25}, this, kTicks[k]);
        ticks_[k].m_nMode = 1;
        amounts_[k].Create("0.00", child, {520, y + 8, 640, y + 24}, this, kAmounts[k]);
        counts_[k].Create("0", child, {670, y + 8, 750, y + 24}, this, kCounts[k]);
    }
    tickAll_.Create("", child, {365, 127, 383, 145}, this, kTickAll);
    tickAll_.m_nMode = 1;
    total_.Create("合计总金额：￥0.00", child, {365, 350, 700, 368}, this, kTotal);
    total_.SetBold(true);
    total_.SetFontHeight(14);
    total_.SetTextColor(ui::Rgb(255, 0, 0));
    range_.Create("", ui::WS_CHILD, {360, 88, 660, 106}, this, kRange);
    range_.SetBold(true);
    range_.SetFontHeight(14);
    range_.ShowWindow(ui::SW_HIDE);  // until a range is chosen
    pickRange_.Create("选择时间段", child, {670, 84, 760, 106}, this, kPickRange);
    pickRange_.SetBitmaps(13038, 13037, 13035, 13036, false);
    pickRange_.SetCaption("选择时间段", 0);
    reportText_.Create("如需下载详细报表，请点击", child, {365, 375, 530, 391}, this, kReportText);
    reportText_.SetTextColor(ui::Rgb(0, 0, 0));
    report_.Create("详细报表", child, {532, 374, 590, 391}, this, kReport);
    report_.SetFontHeight(12);
    report_.SetBold(true);
    report_.SetTextColors(0xFF4242, 0xFF0000, 0xFF0000, 0xFF4242);
    report_.SetCaption("详细报表", 0);
    report_.SetCursors(ui::LoadCursorResource(13085), 0);
    for (int i = 0; i < 7; ++i) days_[i].Create("", child, {356 + i * 58, 56, 410 + i * 58, 80}, this, kDays[i]);
    FillDayButtons();
    for (std::string& s : selected_) s = "0.00";
}

void CFundsweepskfkdlg::FillDayButtons() {
    const CalendarDate today = fund::TodayDate();
    for (int i = 0; i < 7; ++i) {
        const CalendarDate d = CalendarDate::FromDayNumber(today.DayNumber() - (6 - i));
        char caption[8];
        std::snprintf(caption, sizeof caption, "%.2d-%.2d", d.month, d.day);
        dayDates_[i] = d.Text();
        days_[i].m_strFunctionCode = dayDates_[i];
        const auto& pic = kDayPictures[Weekday(d)];
        days_[i].SetBitmaps(pic[0], pic[1], pic[1], pic[1], true);
        days_[i].SetCaption(caption, 0);
        days_[i].SetSelected(i == 6);
    }
    begin_ = dayDates_[0];
    end_ = dayDates_[6];
}

void CFundsweepskfkdlg::PaintSummaryPanel(ui::Dc& dc) {
    dc.SelectObject(ui::Pen(ui::PS_SOLID, 1, 0xECEADF));
    dc.SelectObject(ui::Brush::Hollow());
    dc.Rectangle(350, 47, 768, 397);
    DrawBitmapAt(dc, 13089, 350, 50);
    if (DrawBitmapAt(dc, 13051, 350, 120)) return;
    // Without the table's picture the kinds are named in its place.
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    for (int k = 0; k < fund::kSummaryKinds; ++k)
        dc.TextOut(395, kRowTop + k * kRowHeight + 8, fund::kSummaryKindNames[k]);
}

void CFundsweepskfkdlg::LoadTodaySummary() {
    const std::string today = fund::TodayDate().Text();
    StartSummary(today, today, false);
}

void CFundsweepskfkdlg::ResetSummary() {
    for (int k = 0; k < fund::kSummaryKinds; ++k) {
        amounts_[k].SetWindowText("0.00");
        counts_[k].SetWindowText("0");
        selected_[k] = "0.00";
        ticks_[k].SetCheck(k == 0);
    }
    tickAll_.SetCheck(false);
    UpdateTotal();
}

void CFundsweepskfkdlg::StartSummary(const std::string& begin, const std::string& end, bool userRequest) {
    begin_ = begin;
    end_ = end;
    ResetSummary();
    main_->SetBusy(false);
    const long seq = ++summarySeq_;
    const HostContext* ctx = main_->context();
    const HostContext host = ctx ? *ctx : HostContext{};
    const ui::Hwnd self = GetSafeHwnd();
    summaries_.erase(std::remove_if(summaries_.begin(), summaries_.end(),
                                    [](platform::JoiningThread& t) { return t.JoinFor(std::chrono::milliseconds(0)); }),
                     summaries_.end());
    // The worker only asks; the page shows the reply when it is still the latest.
    summaries_.emplace_back([this, seq, host, begin, end, userRequest, self](const platform::StopFlag&) {
        SummaryReply r;
        r.userRequest = userRequest;
        r.rc = fund::QuerySummary5001(host, begin, end, r.reply, r.error);
        {
            std::lock_guard<std::mutex> hold(replyLock_);
            replies_[seq] = std::move(r);
        }
        ui::PostMessage(self, kSummaryDone, std::uint64_t(seq));
    });
}

void CFundsweepskfkdlg::ShowSummary(long seq) {
    SummaryReply r;
    {
        std::lock_guard<std::mutex> hold(replyLock_);
        const auto it = replies_.find(seq);
        if (it == replies_.end()) return;
        r = std::move(it->second);
        replies_.erase(replies_.begin(), std::next(it));
    }
    // An older report finishing after a newer one was asked for shows nothing.
    if (seq != summarySeq_) return;
    if (r.rc != 0) {
        if (r.userRequest)
            ui::MessageBox(GetSafeHwnd(), "报表查询失败，" + r.error, "提示", ui::MB_OK | ui::MB_ICONWARNING);
    } else {
        fund::SummaryFigures f;
        if (fund::ReadSummary(r.reply, f)) {
            for (int k = 0; k < fund::kSummaryKinds; ++k) {
                amounts_[k].SetWindowText(f.amount[k]);
                counts_[k].SetWindowText(f.count[k]);
            }
            OnTick(0);
        }
    }
    UpdateTotal();
    main_->SetBusy(true);
}

void CFundsweepskfkdlg::UpdateTotal() {
    double sum = 0;
    for (const std::string& s : selected_) sum += std::atof(s.c_str());
    char text[80];
    std::snprintf(text, sizeof text, "合计总金额：￥%.2f", sum);
    total_.SetWindowText(text);
    total_.SetLabelText(text, "");
    for (auto& b : amounts_) b.Invalidate(true);
    for (auto& b : counts_) b.Invalidate(true);
    total_.Invalidate(true);
}

void CFundsweepskfkdlg::OnTick(int kind) {
    if (ticks_[kind].IsTicked()) {
        selected_[kind] = amounts_[kind].GetWindowText();
    } else {
        selected_[kind] = "0.00";
        tickAll_.SetCheck(false);
    }
    UpdateTotal();
}

void CFundsweepskfkdlg::OnTickAll() {
    const bool on = tickAll_.IsTicked();
    for (int k = 0; k < fund::kSummaryKinds; ++k) {
        ticks_[k].SetCheck(on);
        selected_[k] = on ? amounts_[k].GetWindowText() : "0";
    }
    UpdateTotal();
}

void CFundsweepskfkdlg::OnDayButton(int index) {
    StartSummary(dayDates_[index], dayDates_[index], true);
    for (int i = 0; i < 7; ++i) days_[i].SetSelected(i == index);
}

void CFundsweepskfkdlg::OnSelectRange() {
    CSelectdatedlg picker(this);
    picker.m_nPreset = preset_;
    picker.m_strStart = begin_;
    picker.m_strEnd = end_;
    picker.DoModal();
    if (picker.m_bConfirmed) ApplyRange(picker.m_nPreset, picker.m_strStart, picker.m_strEnd);
}

void CFundsweepskfkdlg::ApplyRange(int preset, const std::string& begin, const std::string& end) {
    preset_ = preset;
    const std::string text = "时间：" + begin + " 至 " + end;
    range_.SetWindowText(text);
    range_.SetLabelText(text, "");
    range_.ShowWindow(ui::SW_SHOW);
    rangeChosen_ = true;
    for (CUIButton& b : days_) b.ShowWindow(ui::SW_HIDE);
    StartSummary(begin, end, true);
    range_.Invalidate(true);
}

void CFundsweepskfkdlg::OpenWebReport() {
    const std::string base = remit::InfoValue(main_->programDir(), "formslogin", "");
    if (base.size() > 99) {
        WriteLog(kTag, "详细报表地址前缀过长，未打开");
        return;
    }
    const HostContext* ctx = main_->context();
    const std::string address = base + "mobile/payment.do?method=pcLogin&username=" +
                                PercentEncode(ctx ? ctx->m_strUserId : "") + "&address=" + base +
                                "merch/report.do?operate=reportTime3~showFlag=2";
    if (address.size() > 2047) {
        WriteLog(kTag, "详细报表地址过长，未打开");
        return;
    }
    if (!OpenWebAddress(address)) WriteLog(kTag, "详细报表页面打开失败");
}

void CFundsweepskfkdlg::JoinSummaries() {
    for (platform::JoiningThread& t : summaries_) t.Join();
    summaries_.clear();
}

bool CFundsweepskfkdlg::SummaryRunning() {
    for (platform::JoiningThread& t : summaries_)
        if (!t.JoinFor(std::chrono::milliseconds(0))) return true;
    return false;
}

bool CFundsweepskfkdlg::SummaryCommand(unsigned id) {
    for (int k = 0; k < fund::kSummaryKinds; ++k)
        if (int(id) == kTicks[k]) return OnTick(k), true;
    for (int i = 0; i < 7; ++i)
        if (int(id) == kDays[i]) return OnDayButton(i), true;
    switch (id) {
        case kTickAll:
            OnTickAll();
            return true;
        case kPickRange:
            OnSelectRange();
            return true;
        case kReport:
            OpenWebReport();
            return true;
        default:
            return false;
    }
}

/*
 * Implements two borderless pop-ups, one for a notice and one for a connection state. For a
 * notice, SetNotice stores the record, starts the picture download and perhaps a closing timer;
 * showing the window then places it and fills its labels, so SetNotice has to come before the
 * show. The download thread touches no member and only posts a message, which makes the window
 * repaint. Clicks leave through the PopupActions callbacks. The status pop-up is driven by
 * ShowState and closes itself after 30 seconds.
 */
#include "alertwindow/popup_windows.h"

#include <filesystem>
#include <system_error>

#include "alertwindow/popup_rules.h"
#include "base/daily_log.h"
#include "base/http_transport.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen_capture.h"
#include "platform/ui/top_level.h"

using namespace platform::ui;

namespace {
constexpr int kClose = 1100, kMore = 1174, kTitle = 1002, kCaption = 1049, kSummary = 1240;

void Backdrop(Dc& dc, int bitmap, const Rect& r, ColorRef fallback) {
    Image image;
    // The fill covers a missing bitmap resource, so the labels and text still have a background to
    // be read on.
    if (image.LoadResource(bitmap)) dc.DrawImage(image, 0, 0);
    else dc.FillSolidRect(r, fallback);
}

void CloseBitmaps(CUIButton& b) {
    // Only the first bitmap is looked up; without it the button shows a text cross.
    if (ResourcePath(ResourceKind::Bitmap, 131)) b.SetBitmaps(131, 130, 130, 130, false);
    else b.SetCaption("×", 0);
}
}  // namespace

CPopsystemdlg::CPopsystemdlg(PopupActions actions) : Dialog(nullptr), actions_(std::move(actions)) {
    SetTemplate("岚帆台系统消息", WS_POPUP, Size{302, 201});
}

CPopsystemdlg::~CPopsystemdlg() {
    // Waits for the download thread, so it does not outlive the window object whose handle it
    // posts to.
    if (fetch_.joinable()) fetch_.Join();
}

bool CPopsystemdlg::OnInitDialog() {
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    close_.Create("", child, {270, 2, 298, 26}, this, kClose);
    CloseBitmaps(close_);
    more_.Create("", child, {190, 170, 290, 194}, this, kMore);
    more_.SetCaption("查看更多新闻", 0);
    caption_.Create("岚帆台系统消息", child, {10, 5, 200, 22}, this, kCaption);
    caption_.SetFontHeight(13);
    title_.Create("", child, {118, 30, 295, 50}, this, kTitle);
    title_.SetFontHeight(13);
    title_.SetBold(true);
    summary_.Create("", child, {118, 55, 295, 160}, this, kSummary);
    summary_.SetTextColor(Rgb(47, 47, 255));
    summary_.SetFontHeight(12);
    summary_.SetCursorId(137);
    return true;
}

std::string CPopsystemdlg::TitleText() const {
    return PopupTitle(notice_.Title);
}

// The window must exist by now: its handle is captured for the worker and the timer is set on it.
void CPopsystemdlg::SetNotice(const NoticeRecord& notice) {
    notice_ = notice;
    picture_ = PictureCacheFile(notice.ImgfilePath);
    // The previous download must be finished before fetch_ is given a new thread.
    if (fetch_.joinable()) fetch_.Join();
    if (!picture_.empty()) {
        // Off the window thread: the pop-up paints the default until it arrives.
        const Hwnd self = GetSafeHwnd();
        // Everything is captured by value, so a later change to notice_ or picture_ cannot reach
        // the running thread.
        fetch_ = platform::JoiningThread([self, url = notice.ImgfilePath, file = picture_](const platform::StopFlag&) {
            std::error_code ec;
            // A cached file within the limit is used again without a download. If its size cannot
            // be read, file_size returns the largest value and the picture is fetched anew.
            if (std::filesystem::exists(file, ec) && std::filesystem::file_size(file, ec) <= kPictureMaxBytes) {
                platform::ui::PostMessage(self, kPictureArrived);
                return;
            }
            std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
            // Downloaded under another name and renamed when complete, because OnPaint takes the
            // existence of the final name as a sign that the picture is there. A failed download
            // removes its part file.
            const std::string part = file + ".part";
            if (HttpDownloadToFile(url, part, "", "", kPictureMaxBytes) == 0) {
                std::filesystem::rename(part, file, ec);
                platform::ui::PostMessage(self, kPictureArrived);
            } else {
                std::filesystem::remove(part, ec);
            }
        });
    }
    char line[100];
    std::snprintf(line, sizeof line, "弹出消息对话框,是否要强制关闭：%d", NoticeNumber(notice.Mark));
    WriteLog("消息提醒", line);
    // Only Mark 1 hides the pop-up by itself, after a minute.
    if (NoticeNumber(notice.Mark) == 1) SetTimer(kCloseTimer, 60000);
}

void CPopsystemdlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) return;
    // Worked out at each show, so a changed screen size is followed. The region below repeats the
    // 302 by 201 size and must change together with it.
    MoveWindow(NoticePopupRect(PrimaryScreenSize()));
    SetWindowRgn(Region::RoundRect(0, 0, 302, 201, 5, 5));
    title_.SetLabelText(TitleText(), "");
    summary_.SetLabelText(notice_.Abstractcontent, "");
    SetTopMost(true);
}

void CPopsystemdlg::OnPaint() {
    PaintDc dc(this);
    const Rect r = GetClientRect();
    Backdrop(dc, 129, r, Rgb(235, 243, 255));
    Image picture;
    std::error_code ec;
    // Looks at the disk again at each paint, so the repaint after kPictureArrived finds the new
    // file with no state passed between the threads.
    const bool cached = !picture_.empty() && std::filesystem::exists(picture_, ec) && picture.Load(picture_);
    if (cached || (picture_.empty() && picture.Load(kDefaultPicture))) dc.DrawImage(picture, Rect{10, 25, 110, 160});
}

LResult CPopsystemdlg::WindowProc(const Message& msg) {
    if (msg.id == kPictureArrived) {
        // Runs on the window's thread, where the picture is then loaded and drawn by OnPaint.
        Invalidate();
        return 0;
    }
    return Dialog::WindowProc(msg);
}

void CPopsystemdlg::OnTimer(std::uintptr_t id) {
    if (id != kCloseTimer) return Dialog::OnTimer(id);
    // A window timer repeats until killed; this one is meant to fire once. The window is hidden,
    // not closed.
    KillTimer(kCloseTimer);
    ShowWindow(SW_HIDE);
}

void CPopsystemdlg::OnLButtonDown(unsigned, Point) {
    // A press on the window's body is passed on as a press on a title bar, which lets the system
    // drag a window that has none.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// The notice's own address takes precedence; without one, the open callback gets the kind and Id
// so that the program can show the notice.
void CPopsystemdlg::Open() {
    ShowWindow(SW_HIDE);
    if (!notice_.Url.empty()) {
        // Only http(s), through the desktop's opener; the notice stays unread.
        if (actions_.openUrl) (void)actions_.openUrl(notice_.Url);
        return;
    }
    if (actions_.open) actions_.open(NoticeNumber(notice_.Type), notice_.Id);
}

bool CPopsystemdlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kClose:
            // Posted, so the close is handled after this button click has returned.
            PostMessage(WM_CLOSE);
            return true;
        case kMore:
            if (actions_.showMessages) actions_.showMessages();
            ShowWindow(SW_HIDE);
            return true;
        case kTitle:
        case kSummary:
            Open();
            return true;
        default:
            return Dialog::OnCommand(id, code, control);
    }
}

std::optional<Brush> CPopsystemdlg::OnCtlColor(Dc& dc, Window* child, unsigned) {
    if (!child) return std::nullopt;
    const int id = child->GetDlgCtrlID();
    if (id != kTitle && id != kCaption && id != kSummary) return std::nullopt;
    dc.SetBkMode(TRANSPARENT);
    // The summary is left out to keep the blue set in OnInitDialog.
    if (id != kSummary) dc.SetTextColor(Rgb(0, 0, 0));
    return Brush();
}

// ---- status pop-ups ----

CPopcheckmsgdlg::CPopcheckmsgdlg(int kind) : Dialog(nullptr), kind_(kind) {
    SetTemplate("岚帆台提醒您:", WS_POPUP, Size{250, 110});
}

bool CPopcheckmsgdlg::OnInitDialog() {
    close_.Create("", WS_CHILD | WS_VISIBLE, {220, 2, 248, 26}, this, kClose);
    CloseBitmaps(close_);
    return true;
}

void CPopcheckmsgdlg::ShowState(int state, bool otherVisible) {
    const Rect work = GetWorkArea();
    const Size screen = PrimaryScreenSize();
    // The taskbar lies below the work area (at the screen's foot without one).
    const int taskbarTop = work.bottom < screen.cy ? work.bottom : screen.cy;
    const int top = StatusPopupTop(taskbarTop, kind_, otherVisible);
    // Placed only when it is hidden, so a change of state does not make a visible pop-up jump. The
    // left edge leaves 5 pixels beside its width of 250.
    if (!IsWindowVisible()) MoveWindow(screen.cx - 255, top, 250, 110);
    state_ = state;
    // A state other than 0 or 1 has no text, and the previous one stays.
    if (const std::string t = StatusText(kind_, state); !t.empty()) text_ = t;
    ShowWindow(SW_SHOW);
    // Needed when the window is already visible, as SW_SHOW alone would not paint the new state.
    RedrawWindow();
    SetTopMost(true);
}

void CPopcheckmsgdlg::OnShowWindow(bool show, unsigned status) {
    Default();
    // Shown again while visible: the 30 seconds run on.
    if (show && !timer_) {
        timer_ = 1;
        SetTimer(timer_, 30000);
    }
}

void CPopcheckmsgdlg::OnTimer(std::uintptr_t id) {
    if (id != timer_) return Dialog::OnTimer(id);
    KillTimer(timer_);
    timer_ = 0;
    PostMessage(WM_CLOSE);
}

bool CPopcheckmsgdlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id != kClose) return Dialog::OnCommand(id, code, control);
    ShowWindow(SW_HIDE);
    return true;
}

void CPopcheckmsgdlg::OnPaint() {
    PaintDc dc(this);
    const Rect r = GetClientRect();
    // State 1, disconnected, gets the reddish look; other states get the blue one.
    Backdrop(dc, state_ == 1 ? 152 : 153, r, state_ == 1 ? Rgb(255, 236, 230) : Rgb(232, 244, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Rgb(0, 0, 0));
    dc.TextOut(12, 10, "岚帆台提醒您:");
    dc.TextOut(12, 50, text_);
    dc.SelectObject(Pen(PS_SOLID, 1, Rgb(137, 183, 255)));
    dc.MoveTo(0, 0);
    // The client rectangle's right and bottom lie one past the last pixel, so the frame is drawn
    // one less.
    dc.LineTo(r.right - 1, 0);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(0, r.bottom - 1);
    dc.LineTo(0, 0);
}

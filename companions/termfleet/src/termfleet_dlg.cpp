#include "termfleet/termfleet_dlg.h"

#include <cstdio>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/text.h"

namespace ui = platform::ui;

namespace {

constexpr std::uintptr_t kPollTimer = 100;
constexpr std::uintptr_t kCountdownTimer = 200;
constexpr int kBackgroundBitmap = 129;
constexpr int kWidth = 400, kHeight = 295;
constexpr std::size_t kStatusChars = 255;

// At most 255 characters, never half of a double-byte one.
std::string statusText(const std::string& gbk) {
    std::u16string wide = platform::GbkToUtf16(gbk).text;
    if (wide.size() <= kStatusChars) return gbk;
    wide.resize(kStatusChars);
    return platform::Utf16ToGbk(wide).text;
}

ui::LogFont arial(int height, int weight) {
    ui::LogFont f = ui::DefaultLogFont();
    f.lfHeight = height;
    f.lfWeight = weight;
    f.SetFaceName("Arial");
    return f;
}

}  // namespace

CTermfleetDlg::CTermfleetDlg(termfleet::TmsServerAddress server, std::filesystem::path storeDir)
    : server_(std::move(server)), store_(std::move(storeDir)) {
    SetTemplate("termfleet", ui::WS_POPUP, ui::Size{kWidth, kHeight});
}

CTermfleetDlg::~CTermfleetDlg() {
    DestroyWindow();
    if (worker_.joinable()) worker_.join();
}

void CTermfleetDlg::OnDestroy() {
    // The update is not cut short here: the program ends without waiting (main).
    if (worker_.joinable() && !running_) worker_.join();
}

void CTermfleetDlg::OnCancel() {
    if (exit_ && !exit_->IsWindowEnabled()) return;
    EndDialog(ui::IDCANCEL);
}

void CTermfleetDlg::ReleasePortForExit() {
    if (relay_) relay_->lock().ReleasePortLock();
}

int CTermfleetDlg::DlgStartUpdate() {
    (void)relay_->RunTerminalUpdate(server_);
    return 0;
}

bool CTermfleetDlg::OnInitDialog() {
    if (const auto file = ui::ResourcePath(ui::ResourceKind::Bitmap, kBackgroundBitmap))
        (void)background_.Load(*file);
    const int w = background_.IsNull() ? kWidth : background_.GetWidth();
    const int h = background_.IsNull() ? kHeight : background_.GetHeight();
    MoveWindow(0, 0, w, h, false);
    CenterOnScreen();
    SetWindowRgn(ui::Region::RoundRect(0, 0, w + 1, h + 1, 9, 8));

    ok_ = std::make_unique<ui::Button>();
    ok_->Create("确定", ui::WS_CHILD, ui::Rect{0, 0, 75, 23}, this, 1);
    exit_ = std::make_unique<CUIButton>();
    exit_->Create("退出", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{160, 260, 240, 286}, this, kExitButton);
    exit_->SetBitmaps(132, 133, 131, 130, false);
    status_ = std::make_unique<CUILabel>();
    status_->Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{70, 90, 360, 200}, this, kStatusLabel);
    status_->SetTextStyle(18, true, "Arial", 0);
    status_->SetLabelText("", "");
    title_ = std::make_unique<ui::Static>();
    title_->Create("POS更新程序", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{167, 50, 267, 70}, this, kTitleLabel);
    hint_ = std::make_unique<ui::Static>();
    hint_->Create("温馨提示：更新pos程序时，请勿对客户端进行操作", ui::WS_CHILD | ui::WS_VISIBLE,
                  ui::Rect{35, 215, 385, 235}, this, kHintLabel);

    std::string level;
    if (store_.LoadTmsParam(level, "TMS_update_level", 4) == 0 && !level.empty() && level[0] == '9')
        exit_->EnableWindow(false);  // a compulsory update may not be left

    const ui::Hwnd self = GetSafeHwnd();
    relay_ = std::make_unique<termfleet::TmsRelay>(
        store_, [self](const std::string& text) { (void)ui::PostTextMessage(self, kShowTextMessage, text); });
    running_ = true;
    worker_ = std::thread([this] {
        (void)DlgStartUpdate();
        running_ = false;
    });
    SetTimer(kPollTimer, 100);
    return true;
}

ui::LResult CTermfleetDlg::WindowProc(const ui::Message& msg) {
    if (msg.id == kShowTextMessage) {
        if (status_) status_->SetLabelText(statusText(msg.text), "");
        Invalidate();
        return 0;
    }
    return Dialog::WindowProc(msg);
}

void CTermfleetDlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect r = GetClientRect();
    dc.FillSolidRect(r, ui::Rgb(255, 255, 255));
    if (!background_.IsNull()) dc.DrawImage(background_, 0, 0);
    dc.SelectObject(ui::Font(arial(15, 400)));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.TextOut(35, 7, "pos更新程序");
}

void CTermfleetDlg::OnTimer(std::uintptr_t id) {
    if (id == kPollTimer) {
        if (running_) return;
        KillTimer(kPollTimer);
        if (worker_.joinable()) worker_.join();
        exit_->EnableWindow(true);
        SetTimer(kCountdownTimer, 1000);
        return;
    }
    if (id == kCountdownTimer) {
        if (countdown_ == 0) {
            KillTimer(kCountdownTimer);
            EndDialog(ui::IDCANCEL);
            return;
        }
        char caption[32];
        std::snprintf(caption, sizeof caption, "退出(%d)", countdown_);
        exit_->SetTextColor(0);
        exit_->SetCaption(caption, 0);
        exit_->Invalidate();
        --countdown_;
        return;
    }
    Dialog::OnTimer(id);
}

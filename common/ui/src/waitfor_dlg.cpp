#include "commonui/waitfor_dlg.h"

#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"

namespace ui = platform::ui;

CWaitfordlg::CWaitfordlg(ui::Window* parent) : Dialog(parent) {
    // Captionless popup; resized to the animation at its first paint.
    ui::Rect r = MapDialogRect({0, 0, 316, 183});
    SetTemplate("", ui::WS_POPUP | ui::WS_SYSMENU, ui::Size{r.right, r.bottom});
}

CWaitfordlg::~CWaitfordlg() {
    animator_.Stop();
}

void CWaitfordlg::StopAnimation() {
    animator_.Stop();
    if (ui::IsUiThread()) animator_.ReleasePicture();  // the picture is the UI thread's
}

void CWaitfordlg::EndWait() {
    StopAnimation();
    // Either the dialog sees the flag when it starts, or the handle is
    // already published and the close is posted to it.
    done_ = true;
    if (ui::Hwnd h = hwnd_.load()) ui::PostMessage(h, ui::WM_CLOSE);
}

bool CWaitfordlg::OnInitDialog() {
    width_ = 274;
    height_ = 56;
    if (!m_strGifPath.empty() && animator_.LoadFile(m_strGifPath)) {
        width_ = animator_.GetWidth();
        height_ = animator_.GetHeight();
    }
    hwnd_ = GetSafeHwnd();
    if (done_) EndDialog(ui::IDCANCEL);
    return true;
}

void CWaitfordlg::OnShowWindow(bool show, unsigned status) {
    Dialog::OnShowWindow(show, status);
    if (!show || done_) return;
    animator_.SetStretch(true);
    animator_.Play(this, ui::Rect{0, 0, width_, height_});
    animator_.SetStretch(false);
}

void CWaitfordlg::OnPaint() {
    ui::PaintDc dc(this);
    int x = (ui::GetSystemMetrics(ui::SM_CXSCREEN) - width_) / 2;
    int y = (ui::GetSystemMetrics(ui::SM_CYSCREEN) - height_) / 2;
    ui::Rect now = GetWindowRect();
    if (now != ui::Rect{x, y, x + width_, y + height_}) MoveWindow(x, y, width_, height_, true);
}

void CWaitfordlg::OnDestroy() {
    // The drawing thread ends before the window goes.
    animator_.Stop();
    hwnd_ = 0;
    done_ = false;
}

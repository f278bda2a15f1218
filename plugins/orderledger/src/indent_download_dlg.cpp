/*
 * Runs one order download on a worker thread while a modal window shows its progress. The worker
 * leaves the controls alone: it posts percentages and a final message, and WindowProc acts on them
 * in the window's own thread. The outcome crosses over in result_ under resultLock_, and Finish
 * reads it, reports it and closes the window.
 */
#include "indent_download_dlg.h"

#include "platform/ui/dc.h"
#include "platform/ui/window_frame.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

CIndentDownloadDlg::CIndentDownloadDlg(ui::Window* parent, orders::Settings settings, orders::Request request)
    : Dialog(parent), settings_(std::move(settings)), request_(std::move(request)) {
    const ui::Rect size = MapDialogRect({0, 0, 230, 82});
    SetTemplate("订单下载", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {size.Width(), size.Height()});
    // Captures its own copy of the settings. OnInitDialog copies this function into the worker, so
    // a replacement has to be assigned before the dialog starts.
    download = [settings = settings_](const orders::Request& r, const std::atomic<bool>& stop,
                                      const orders::Download::Progress& progress) {
        return orders::Download(settings).Run(r, stop, progress);
    };
}

// The flag goes up before the join, so a running download can end early; the join is needed
// because the worker uses stop_, resultLock_ and result_.
CIndentDownloadDlg::~CIndentDownloadDlg() {
    stop_ = true;
    if (worker_.joinable()) worker_.Join();
}

bool CIndentDownloadDlg::OnInitDialog() {
    (void)ui::SetWindowIcons(GetSafeHwnd(), 14012, 14012);
    status_.Create(statusText_, ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect({40, 14, 40 + 80, 14 + 10}), this, 1107);
    percent_.Create("", ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect({122, 14, 122 + 40, 14 + 10}), this, 1106);
    progress_.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER, MapDialogRect({10, 30, 10 + 210, 30 + 12}),
                     this, 1099);
    progress_.SetRange32(0, 100);
    const ui::Rect c = GetClientRect();
    // Centred, 85 wide and 27 high: in a client area 385 wide it runs from 150 to 235.
    stopButton_.Create("终 止", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP,
                       {(c.Width() - 85) / 2, c.bottom - 37, (c.Width() + 85) / 2, c.bottom - 10}, this, 1);
    stopButton_.SetBitmaps(14013, 14014, 14015, 14013, false);
    stopButton_.SetCaption("终 止", 0);
    const ui::Hwnd self = GetSafeHwnd();
    const orders::Request request = request_;
    worker_ = platform::JoiningThread([this, self, run = download, request](const platform::StopFlag&) {
        orders::Result r;
        try {
            r = run(request, stop_, [self](int percent) {
                ui::PostMessage(self, kProgressMessage, ui::WParam(percent), 0);
            });
        } catch (...) {
            // Whatever broke while reading the replies: a failed download.
            r = orders::Result{};
            r.end = orders::End::Failed;
            r.boxText = "通讯失败，请重试";
        }
        {
            // The result is stored before the done message is posted, so Finish finds it complete.
            // Failures come this way too, as nothing else here closes the window when the run
            // ends.
            std::lock_guard<std::mutex> hold(resultLock_);
            result_ = std::move(r);
        }
        ui::PostMessage(self, kDoneMessage, 0, 0);
    });
    return true;
}

void CIndentDownloadDlg::SetPercent(int percent) {
    position_ = percent;
    percentText_ = std::to_string(percent) + "%";
    progress_.SetPos(percent);
    percent_.SetWindowText(percentText_);
}

void CIndentDownloadDlg::Finish() {
    // A second done message must not show the box or end the dialog again.
    if (finished_) return;
    finished_ = true;
    if (worker_.joinable()) worker_.Join();
    orders::Result r;
    {
        std::lock_guard<std::mutex> hold(resultLock_);
        r = result_;
    }
    // Any other end closes the window without reaching 100, and silently if it brings no text.
    if (r.end == orders::End::Finished) {
        SetPercent(100);
        statusText_ = "订单下载完成!";
        status_.SetWindowText(statusText_);
    } else if (!r.boxText.empty()) {
        ShowHintMessage(GetSafeHwnd(), r.boxText, 1);
    }
    // The code is the same for every outcome, so callers can't tell success from failure by it.
    EndDialog(ui::IDCANCEL);
}

ui::LResult CIndentDownloadDlg::WindowProc(const ui::Message& msg) {
    if (msg.id == kProgressMessage) {
        // A percentage arriving after Finish has begun would pull the bar back from 100.
        if (!finished_) SetPercent(int(msg.wParam));
        return 0;
    }
    if (msg.id == kDoneMessage) {
        Finish();
        return 0;
    }
    return Dialog::WindowProc(msg);
}

bool CIndentDownloadDlg::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    return true;
}

std::optional<ui::Brush> CIndentDownloadDlg::OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned ctlColor) {
    if (ctlColor != ui::CTLCOLOR_STATIC) return std::nullopt;
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(child && child->GetDlgCtrlID() == 1106 ? ui::Rgb(255, 0, 0) : ui::Rgb(0, 0, 0));
    // The hollow brush lets the white from OnEraseBkgnd show behind the labels; only the
    // percentage, control 1106, is red.
    return ui::Brush::Hollow();
}

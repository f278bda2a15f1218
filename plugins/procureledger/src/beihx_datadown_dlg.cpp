/*
 * Runs the order download on a worker thread behind a small progress dialog. The worker reports
 * through posted messages, which WindowProc handles on the dialog's own thread: progress moves the
 * bar and the percentage, and the final message leads to Finish. The result is handed over under
 * resultLock_ before that final message is posted. A stop request only sets stop_, so the dialog
 * stays open until the worker has come to its end.
 */
#include "beihx_datadown_dlg.h"

#include "clientdb/client_db.h"
#include "platform/ui/dc.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

CBeihxDataDownDlg::CBeihxDataDownDlg(ui::Window* parent, procure::Settings settings)
    : Dialog(parent), settings_(std::move(settings)) {
    const ui::Rect size = MapDialogRect({0, 0, 230, 82});
    SetTemplate("订单下载", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {size.Width(), size.Height()});
}

CBeihxDataDownDlg::~CBeihxDataDownDlg() {
    // The worker uses members of this object, so it is told to stop and joined before they are
    // destroyed.
    stop_ = true;
    if (worker_.joinable()) worker_.Join();
}

bool CBeihxDataDownDlg::OnInitDialog() {
    {
        // The inner block closes this database object before the worker is started.
        CClientDb db;
        if (db.Open(procure::StorePath(settings_.programDir))) db.CreateTablesIfMissing("bhxorderinfo");
    }
    caption_.Create("订单已更新下载：", ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect({40, 14, 40 + 70, 14 + 10}), this,
                    1107);
    percent_.Create("", ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect({112, 14, 112 + 40, 14 + 10}), this, 1005);
    progress_.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER, MapDialogRect({10, 30, 10 + 210, 30 + 12}),
                     this, 1099);
    progress_.SetRange32(0, 100);
    const ui::Rect client = GetClientRect();
    // Id 1 is IDOK, so a click ends up in OnOK, which sets stop_ and does not close the dialog.
    stop_button_.Create("终 止", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP,
                        {(client.Width() - 85) / 2, client.bottom - 27 - 10, (client.Width() + 85) / 2, client.bottom - 10},
                        this, 1);
    stop_button_.SetBitmaps(1007, 1008, 1009, 1007, false);
    stop_button_.SetCaption("终 止", 0);

    const ui::Hwnd self = GetSafeHwnd();
    procure::Download download(settings_);
    // The download is captured by value and outlives this method. Messages are posted, not sent,
    // so the worker does not wait for the dialog's thread and Finish can join it there without a
    // deadlock.
    worker_ = platform::JoiningThread([this, self, download](const platform::StopFlag&) mutable {
        procure::Result r = download.Run(stop_, [self](int percent) {
            ui::PostMessage(self, kProgressMessage, ui::WParam(percent), 0);
        });
        {
            std::lock_guard<std::mutex> hold(resultLock_);
            result_ = std::move(r);
        }
        ui::PostMessage(self, kDoneMessage, 0, 0);
    });
    return true;
}

void CBeihxDataDownDlg::Finish() {
    // The hint box may let further messages through, so a second call must not join or end the
    // dialog again.
    if (finished_) return;
    finished_ = true;
    if (worker_.joinable()) worker_.Join();
    std::string box;
    {
        std::lock_guard<std::mutex> hold(resultLock_);
        box = result_.boxText;
    }
    if (!box.empty()) ShowHintMessage(GetSafeHwnd(), box, 1);
    // The dialog ends with IDOK after a failure or a stop too; Result() tells the caller what
    // happened.
    EndDialog(ui::IDOK);
}

ui::LResult CBeihxDataDownDlg::WindowProc(const ui::Message& msg) {
    if (msg.id == kProgressMessage) {
        position_ = int(msg.wParam);
        percentText_ = std::to_string(position_) + "%";
        progress_.SetPos(position_);
        percent_.SetWindowText(percentText_);
        // The label is drawn transparently, so the background is erased as well, or the old digits
        // would remain under the new ones.
        percent_.Invalidate(true);
        return 0;
    }
    if (msg.id == kDoneMessage) {
        Finish();
        return 0;
    }
    return Dialog::WindowProc(msg);
}

bool CBeihxDataDownDlg::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    return true;
}

void CBeihxDataDownDlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
}

std::optional<ui::Brush> CBeihxDataDownDlg::OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned ctlColor) {
    // Other control types keep their default colours. Statics get a hollow brush so that the white
    // dialog shows through, and the percentage, id 1005, is written in red.
    if (ctlColor != ui::CTLCOLOR_STATIC) return std::nullopt;
    dc.SetBkMode(ui::TRANSPARENT);
    if (child && child->GetDlgCtrlID() == 1005) dc.SetTextColor(ui::Rgb(255, 0, 0));
    return ui::Brush::Hollow();
}

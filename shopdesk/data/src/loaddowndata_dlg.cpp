#include "shopdesk/loaddowndata_dlg.h"

#include "base/host_context.h"
#include "base/module_dir.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window_frame.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {
constexpr std::uintptr_t kPollTimer = 1;
}

CLoaddowndatadlg::CLoaddowndatadlg(ui::Window* parent) : Dialog(parent) {
    const ui::Rect size = MapDialogRect({0, 0, 357, 183});
    SetTemplate("Dialog", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {size.Width(), size.Height()});
}

CLoaddowndatadlg::~CLoaddowndatadlg() {
    // The worker ends at its next row when asked; its exchanges end within their time-out.
    int running = kDownloadRunning;
    m_nState.compare_exchange_strong(running, kDownloadStopRequested);
    if (worker_.joinable()) worker_.Join();
}

bool CLoaddowndatadlg::OnInitDialog() {
    platform::ui::SetWindowIcons(GetSafeHwnd(), 140, 140);
    statusRect_ = MapDialogRect({105, 44, 105 + 65, 44 + 8});
    percentRect_ = MapDialogRect({174, 44, 174 + 94, 44 + 8});
    progress_.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER, MapDialogRect({8, 68, 8 + 344, 68 + 22}), this,
                     1057);
    progress_.SetRange32(0, 100);
    m_btnStop.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, MapDialogRect({146, 117, 146 + 57, 117 + 18}),
                     this, 1);
    m_btnStop.SetBitmaps(153, 154, 155, 153, false);
    SetTimer(kPollTimer, 1);
    SetWindowText(m_bDataTitle ? "数据下载" : "商品下载");
    status_ = "数据更新中…";

    if (!hasSettings_ && g_pubdata) {
        settings_.url = g_pubdata->m_strUrl;
        settings_.downUrl = g_pubdata->m_strDownUrl;
        settings_.hardVer = g_pubdata->m_strHardVer;
        settings_.softVer = g_pubdata->m_strHeadSoftVer;
    }
    if (settings_.programDir.empty()) settings_.programDir = GetModuleDir();
    const ui::Hwnd self = GetSafeHwnd();
    GoodsDownload download(settings_, m_nDownloadMode == 1);
    worker_ = platform::JoiningThread([this, self, download](const platform::StopFlag&) mutable {
        DownloadResult r = download.Run(m_nState, [self](int percent) {
            ui::PostMessage(self, kProgressMessage, ui::WParam(percent), 0);
        });
        {
            std::lock_guard<std::mutex> hold(resultLock_);
            result_ = std::move(r);
        }
        // The last touch of the dialog: the end state, which its timer reads.
        m_nState.store(result_.end == DownloadEnd::Finished ? kDownloadFinished : kDownloadEnded);
    });
    return true;
}

void CLoaddowndatadlg::OnCancel() {
    int running = kDownloadRunning;
    m_nState.compare_exchange_strong(running, kDownloadStopRequested);
}

void CLoaddowndatadlg::SetPercent(int percent) {
    position_ = percent;
    progress_.SetPos(percent);
    percent_ = std::to_string(percent) + "%";
    InvalidateRect(&percentRect_, true);
}

void CLoaddowndatadlg::Finish() {
    if (finished_) return;
    finished_ = true;
    KillTimer(kPollTimer);
    if (worker_.joinable()) worker_.Join();
    DownloadResult r;
    {
        std::lock_guard<std::mutex> hold(resultLock_);
        r = result_;
    }
    if (r.end == DownloadEnd::Finished) {
        SetPercent(100);
        status_ = "商品下载完成!";
        Invalidate(true);
    } else if (!r.boxText.empty()) {
        ShowHintMessage(GetSafeHwnd(), r.boxText, 1);
    }
    m_nState.store(kDownloadRunning);
    Dialog::OnCancel();  // the modal loop returns IDCANCEL
}

void CLoaddowndatadlg::OnTimer(std::uintptr_t id) {
    if (id == kPollTimer) {
        const int s = m_nState.load();
        if (s == kDownloadFinished || s == kDownloadEnded) Finish();
    }
    Default();
}

ui::LResult CLoaddowndatadlg::WindowProc(const ui::Message& msg) {
    if (msg.id == kProgressMessage) {
        if (!finished_) SetPercent(int(msg.wParam));
        return 0;
    }
    return Dialog::WindowProc(msg);
}

bool CLoaddowndatadlg::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    return true;
}

void CLoaddowndatadlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    dc.SetBkMode(ui::TRANSPARENT);
    ui::LogFont lf;
    lf.lfHeight = 12;
    lf.lfWeight = ui::FW_NORMAL;
    lf.SetFaceName("宋体");
    dc.SelectObject(ui::Font(lf));
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    dc.DrawText(status_, statusRect_, ui::DT_LEFT | ui::DT_SINGLELINE);
    dc.SetTextColor(ui::Rgb(255, 0, 0));
    dc.DrawText(percent_, percentRect_, ui::DT_LEFT | ui::DT_SINGLELINE);
}

#include "countertill/download_dlg.h"

#include "base/host_context.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window_frame.h"

using namespace platform::ui;

namespace {

constexpr std::uintptr_t kEndTimer = 1;
constexpr int kProgressId = 1099, kStatusId = 1107, kPercentId = 1106;
constexpr ColorRef kWhite = Rgb(255, 255, 255), kBlack = Rgb(0, 0, 0), kRed = Rgb(255, 0, 0);

Rect Units(int x, int y, int cx, int cy) { return Rect{x, y, x + cx, y + cy}; }

}  // namespace

CDownloadDataDlg::CDownloadDataDlg(Window* parent) : Dialog(parent) {
    const Rect size = MapDialogRect(Rect{0, 0, 360, 178});
    SetTemplate("数据下载", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{size.Width(), size.Height()});
}

CDownloadDataDlg::~CDownloadDataDlg() {
    // The worker stops at its next row when asked; an exchange ends within its time-out.
    int running = kDownloadRunning;
    m_nRunState.compare_exchange_strong(running, kDownloadStopRequested);
    if (m_worker.joinable()) m_worker.Join();
}

DownloadResult CDownloadDataDlg::Result() const {
    std::lock_guard<std::mutex> hold(m_resultLock);
    return m_result;
}

bool CDownloadDataDlg::OnInitDialog() {
    (void)SetWindowIcons(GetSafeHwnd(), 5, 5);
    m_fontPercent.lfHeight = 12;
    m_fontPercent.lfWeight = 400;
    m_fontPercent.SetFaceName("宋体");
    m_progress.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER, MapDialogRect(Units(4, 76, 349, 19)), this, kProgressId);
    m_progress.SetRange32(0, 100);
    m_status.Create("数据已更新下载：", WS_CHILD | WS_VISIBLE, MapDialogRect(Units(96, 39, 65, 8)), this, kStatusId);
    m_percent.Create("", WS_CHILD | WS_VISIBLE, MapDialogRect(Units(166, 38, 59, 9)), this, kPercentId);
    const Rect at = MapDialogRect(Units(147, 117, 50, 23));
    m_button.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, at, this, IDOK);
    m_button.SetBitmaps(12024, 12021, 12025, 12024, false);
    m_button.MoveWindow(at.left, at.top, 119, 22);
    SetTimer(kEndTimer, 1);
    SetWindowText(m_bDataTitle ? "数据下载" : "商品下载");
    m_status.SetWindowText(m_bDataTitle ? "数据已更新下载:" : "商品已更新下载:");

    if (!m_hasSettings && m_ctx) {
        m_settings.url = m_ctx->m_strUrl;
        m_settings.downUrl = m_ctx->m_strDownUrl;
        m_settings.hardVer = m_ctx->m_strHardVer;
        m_settings.softVer = m_ctx->m_strSoftVer;
        m_settings.programDir = m_ctx->m_strAppDir;
    }
    const Hwnd self = GetSafeHwnd();
    GoodsDownload download(m_settings, m_nDownloadType == 1, CounterGoodsRules());
    m_worker = platform::JoiningThread([this, self, download](const platform::StopFlag&) mutable {
        DownloadResult r =
            download.Run(m_nRunState, [self](int percent) { platform::ui::PostMessage(self, kProgressMessage, WParam(percent), 0); });
        const int end = r.end == DownloadEnd::Finished ? kDownloadFinished : kDownloadEnded;
        {
            std::lock_guard<std::mutex> hold(m_resultLock);
            m_result = std::move(r);
        }
        // The worker's last touch of the dialog: a stop asked meanwhile never hides it.
        m_nRunState.store(end);
    });
    return true;
}

void CDownloadDataDlg::OnCancel() {
    int running = kDownloadRunning;
    m_nRunState.compare_exchange_strong(running, kDownloadStopRequested);
}

void CDownloadDataDlg::ShowPercent(int percent) {
    m_progress.SetPos(percent);
    m_percent.SetWindowText(std::to_string(percent) + "%");
    Rect r = m_percent.GetWindowRect();
    ScreenToClient(r);
    InvalidateRect(&r, true);
}

void CDownloadDataDlg::End() {
    if (m_ended) return;
    m_ended = true;
    KillTimer(kEndTimer);
    if (m_worker.joinable()) m_worker.Join();
    const DownloadResult r = Result();
    if (r.end == DownloadEnd::Finished) {
        ShowPercent(100);
        m_status.SetWindowText("商品下载完成!");
    } else if (!r.boxText.empty()) {
        MessageBox(GetSafeHwnd(), r.boxText, "岚帆台温馨提示", MB_OK);
    }
    m_nRunState.store(kDownloadRunning);
    EndDialog(IDCANCEL);
}

void CDownloadDataDlg::OnTimer(std::uintptr_t id) {
    if (id == kEndTimer) {
        const int s = m_nRunState.load();
        if (s == kDownloadFinished || s == kDownloadEnded) End();
    }
    Default();
}

LResult CDownloadDataDlg::WindowProc(const Message& msg) {
    if (msg.id == kProgressMessage) {
        if (!m_ended) ShowPercent(int(msg.wParam));
        return 0;
    }
    return Dialog::WindowProc(msg);
}

std::optional<Brush> CDownloadDataDlg::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    if (ctlColor == CTLCOLOR_DLG) return Brush(kWhite);
    if (!child) return std::nullopt;
    switch (child->GetDlgCtrlID()) {
        case kProgressId:
        case kStatusId:
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(kBlack);
            return Brush::Hollow();
        case kPercentId:
            dc.SetBkMode(TRANSPARENT);
            dc.SelectObject(Font(m_fontPercent));
            dc.SetTextColor(kRed);
            return Brush::Hollow();
        default: return std::nullopt;
    }
}

void RunGoodsDownloadDialog(Window* parent, const HostContext* ctx) {
    CDownloadDataDlg dlg(parent);
    dlg.m_bDataTitle = false;
    dlg.m_nDownloadType = 1;
    dlg.SetContext(ctx);
    dlg.DoModal();
}

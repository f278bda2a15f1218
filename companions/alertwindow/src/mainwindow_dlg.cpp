#include "alertwindow/mainwindow_dlg.h"

#include "alertwindow/alertwindow_dlg.h"
#include "alertwindow/dialog_units.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/resources.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window_frame.h"

namespace ui = platform::ui;

namespace {
constexpr int kPageKinds[3] = {0, 2, 3};
constexpr const char* kPageTitles[3] = {"系统通知", "新闻资讯", "调单通知"};
constexpr unsigned VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_F5 = 0x74;
}  // namespace

void PaintTitleBand(ui::Dc& dc, int bitmapId, int width) {
    ui::Image band;
    if (!band.LoadResource(bitmapId) || band.GetWidth() <= 0) return;
    const ui::Rect column{0, 0, 1, band.GetHeight()};
    for (int x = 0; x < width; ++x) dc.DrawImage(band, ui::Rect{x, 0, x + 1, band.GetHeight()}, column);
}

CMainwindowdlg::CMainwindowdlg(CalertwindowDlg& app) : app_(app) {
    alertwindow::SetTemplateInDialogUnits(*this, "系统消息", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, 9, 511, 260);
}

CMainwindowdlg::~CMainwindowdlg() { ui::SetPreTranslateHook(this, nullptr); }

bool CMainwindowdlg::OnInitDialog() {
    ui::SetAppWindow(GetSafeHwnd());  // its own taskbar button
    return_.Create("返回", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{0, 2, 100, 27}, this, kReturnId);
    return_.SetBitmaps(144, 143, 141, 142, false);
    operator_.Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{10, 8, 400, 28}, this, kOperatorId);
    ui::RegisterResource(ui::ResourceKind::Icon, kIcon, "image/alertwindow.png");
    ui::SetWindowIcons(GetSafeHwnd(), kIcon, kIcon);
    ui::SetPreTranslateHook(this, [this](const ui::Message& m) { return PreTranslate(m); });
    return true;
}

bool CMainwindowdlg::PreTranslate(const ui::Message& msg) {
    if (msg.id != ui::WM_KEYDOWN) return false;
    switch (unsigned(msg.wParam)) {
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_TAB:
            return true;
        case VK_F5:
            OnReturn();
            return true;
        default:
            return false;
    }
}

void CMainwindowdlg::CreatePages() {
    if (pagesCreated_) return;
    const ui::Rect c = GetClientRect();
    tabs_.Create(this, ui::Rect{2, 100, c.Width() - 2, 100 + c.Height() - 40}, ui::WS_VISIBLE | ui::WS_CHILD | ui::WS_TABSTOP);
    tabs_.SetTabBitmaps(146, 145);
    tabs_.ShowWindow(ui::SW_SHOW);
    for (int tab = 0; tab < 3; ++tab) {
        auto& page = pages_[std::size_t(tab)];
        if (!page) {
            page = std::make_unique<CTelmsgtabledlg>(app_, this);
            page->SetKind(kPageKinds[tab]);
            page->CreateModeless();
            tabs_.AddTab(tab, page.get(), kPageTitles[tab]);
        }
    }
    pagesCreated_ = true;
}

void CMainwindowdlg::ShowAt(int left, int top) {
    if (!pagesCreated_) {
        CreatePages();
        MoveWindow(left, top, 800, 610);
    }
    ui::ShowWindow(GetSafeHwnd(), ui::SW_RESTORE);
    SetForegroundWindow();
    for (int kind : kPageKinds) app_.UpdateTabCaption(kind);
}

void CMainwindowdlg::SetTabCaption(int tab, const std::string& caption) {
    if (!pagesCreated_) return;
    if (CUITabButton* b = tabs_.GetButton(tab)) b->SetCaption(caption);
}

void CMainwindowdlg::OnSize(unsigned type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    if (!pagesCreated_) return;
    tabs_.MoveWindow(2, 35, cx - 4, cy - 40);
    return_.MoveWindow(cx - 110, 2, 100, 25);
    Invalidate();
}

void CMainwindowdlg::OnShowWindow(bool show, unsigned status) {
    Dialog::OnShowWindow(show, status);
    operator_.SetWindowText(role_ + ":" + app_.operatorId());
    if (show && pagesCreated_)
        for (auto& page : pages_) page->Refresh();
}

void CMainwindowdlg::OnReturn() {
    ShowWindow(ui::SW_HIDE);
    (void)app_.SendToHost(200, 0);
}

bool CMainwindowdlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kReturnId) {
        OnReturn();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CMainwindowdlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect c = GetClientRect();
    dc.FillSolidRect(c, ui::Rgb(255, 255, 255));
    PaintTitleBand(dc, 140, c.Width());
}

ui::LResult CMainwindowdlg::WindowProc(const ui::Message& msg) {
    if (msg.id == ui::WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == ui::SC_CLOSE) {
        OnReturn();
        return 0;
    }
    return Dialog::WindowProc(msg);
}

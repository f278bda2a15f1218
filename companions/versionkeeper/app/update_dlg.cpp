#include "update_dlg.h"

#include <algorithm>

#include "base/module_dir.h"
#include "platform/network.h"
#include "platform/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/image.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window.h"
#include "platform/ui/window_frame.h"
#include "versionkeeper/update_log.h"
#include "versionkeeper/version_files.h"

using namespace platform::ui;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 295;
constexpr unsigned WM_LBUTTONUP_CODE = WM_LBUTTONUP;

std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

}  // namespace

CUpdateDlg::CUpdateDlg(bool visibleMode)
    : visibleMode_(visibleMode), programDir_(GetModuleDir()), alive_(std::make_shared<CUpdateDlg*>(this)) {
    updateFlag_ = ReadUpdateFlag(programDir_);
    backgroundImage_ = GetImagePath("Update_bg.png");
    // A popup without caption bar: the text shows in the task bar only.
    SetTemplate("", WS_POPUP | WS_SYSMENU, Size{kWidth, kHeight});
    endHook_ = [] { RunOnUiThread([] { QuitMessageLoop(0); }); };
    online_ = [] { return platform::NetworkConnected(); };
}

CUpdateDlg::~CUpdateDlg() {
    *alive_ = nullptr;
    worker_.RequestStop();  // a download in progress gives up
    worker_ = platform::JoiningThread();
}

void CUpdateDlg::createControls() {
    // Dialog units of the template's font, 宋体 9 pt (6 x 12 pixel base units):
    // 1.5 pixels each way, which is what makes the 197-unit height 295 pixels.
    auto at = [](int x, int y, int w, int h) { return Rect{x * 3 / 2, y * 3 / 2, (x + w) * 3 / 2, (y + h) * 3 / 2}; };
    nextStart_.Create("下次启动时更新", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, at(180, 174, 80, 18),
                      this, kIdNextStart);
    close_.Create("", WS_CHILD | WS_VISIBLE, at(241, 1, 20, 13), this, IDCANCEL);
    tray_.Create("", WS_CHILD | WS_VISIBLE, at(222, 1, 19, 13), this, kIdTray);
    progress_.Create("", WS_CHILD | WS_VISIBLE, at(96, 129, 168, 16), this, kIdProgress);
    statusBox_.Create("", WS_CHILD | WS_VISIBLE, at(96, 24, 170, 86), this, kIdStatus);
    redownload_.Create("重新下载", WS_CHILD | WS_TABSTOP, at(196, 174, 57, 18), this, kIdRedownload);

    for (CUIButton* b : {&nextStart_, &redownload_}) {
        b->SetBitmaps(136, 137, 135, 138, false);
        b->SetTextColor(Rgb(255, 255, 255));
    }
    const HCursor hand = LoadCursorResource(139) ? LoadCursorResource(139) : LoadCursor(IDC_HAND);
    close_.SetImages(GetImagePath("sysclose_normal.png"), GetImagePath("sysclose_hover.png"),
                     GetImagePath("sysclose_down.png"), "", false, false);
    tray_.SetImages(GetImagePath("sysmin_normal.png"), GetImagePath("sysmin_hover.png"),
                    GetImagePath("sysmin_down.png"), "", false, false);
    close_.SetCursors(hand, hand);
    tray_.SetCursors(hand, hand);
}

bool CUpdateDlg::CreateHidden() {
    if (!Create("", WS_POPUP | WS_SYSMENU, Rect{0, 0, kWidth, kHeight}, nullptr)) return false;
    SendMessage(WM_INITDIALOG);
    return IsWindow();
}

bool CUpdateDlg::OnInitDialog() {
    createControls();
    AppendSystemMenu(GetSafeHwnd(), MenuItem{});
    AppendSystemMenu(GetSafeHwnd(), MenuItem{kMenuEntryId, "自动升级程序"});
    RegisterResource(ResourceKind::Icon, kProgramIcon, "image/versionkeeper.png");
    SetWindowIcons(GetSafeHwnd(), kProgramIcon, kProgramIcon);
    UpdateLog().Open(platform::JoinPath(programDir_, "log").string(), true);
    UpdateLog().Write("\r\n\r\nInit Logger!");
    if (visibleMode_) UpdateLog().Write("在线升级，隐藏到后台versionkeeper.");
    // Every file of the run is named from the program directory; nothing needs
    // the process's current directory.
    StartUpdateThread();
    SetWindowText("岚帆台--在线更新");
    MoveWindow(0, 0, kWidth, kHeight, false);
    CenterOnScreen();
    return true;
}

void CUpdateDlg::OnPaint() {
    PaintDc dc(this);
    Image background;
    if (background.Load(backgroundImage_)) dc.DrawImage(background, Rect{0, 0, kWidth, kHeight});
    if (!shown_.load()) ShowWindow(SW_HIDE);
}

bool CUpdateDlg::StartUpdateThread() {
    if (running_.exchange(true)) return false;  // one run at a time
    UpdateRunSettings settings;
    settings.programDir = programDir_;
    settings.updateFlag = updateFlag_;
    settings.visibleMode = visibleMode_;
    settings.online = online_;
    worker_ = platform::JoiningThread([this, settings](const platform::StopFlag& stop) {
        RunUpdate(settings, *this, &stop);
    });
    return true;
}

LResult CUpdateDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_TRAYNOTIFY) return OnTrayNotify(msg.wParam, msg.lParam);
    if (msg.id == WM_CLOSE) RemoveTrayIcon();
    // The program's own entries (16 to 31) do nothing.
    if (msg.id == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == kMenuEntryId) return 0;
    return Dialog::WindowProc(msg);
}

bool CUpdateDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
    case kIdNextStart:
        OnUpdateNextStart();
        return true;
    case kIdTray:
        OnHideToTray();
        return true;
    case kIdRedownload:
        OnRedownload();
        return true;
    case IDOK:
        return true;  // Enter does not close the dialog
    default:
        return Dialog::OnCommand(id, code, control);
    }
}

void CUpdateDlg::OnUpdateNextStart() {
    if (nextStart_.GetWindowText() == "下次启动时更新") OnCancel();
}

void CUpdateDlg::OnHideToTray() {
    // Without a notification area a hidden window could not be had back: it
    // goes to the taskbar instead.
    if (!TrayIcon::DesktopHasTray()) {
        platform::ui::ShowWindow(GetSafeHwnd(), SW_MINIMIZE);
        return;
    }
    if (visibleMode_) AddTrayIcon();
    ShowWindow(SW_HIDE);
    shown_ = false;
}

LResult CUpdateDlg::OnTrayNotify(WParam w, LParam l) {
    if (w != static_cast<WParam>(kTrayIconId)) return 1;
    if (static_cast<unsigned>(l) == WM_LBUTTONUP_CODE) {
        if (IsWindowVisible()) {
            ShowWindow(SW_HIDE);
            shown_ = false;
        } else {
            shown_ = true;
            ShowWindow(SW_SHOW);
        }
    }
    return 0;
}

// Added again at every press: the icon already shown stays the only one.
void CUpdateDlg::AddTrayIcon() {
    trayIcon_.Add(GetSafeHwnd(), kTrayIconId, WM_TRAYNOTIFY, "岚帆台--在线升级", kProgramIcon);
}
void CUpdateDlg::RemoveTrayIcon() { trayIcon_.Remove(); }

void CUpdateDlg::setStatus(std::string text) {
    status_ = std::move(text);
    statusBox_.SetWindowText(withoutCarriageReturns(status_));
}

void CUpdateDlg::onUi(std::function<void(CUpdateDlg&)> work) {
    // Queued, never waited for: the worker cannot block on a dialog that is
    // joining it.
    RunOnUiThread([alive = alive_, work = std::move(work)] {
        if (*alive) work(**alive);
    });
}

void CUpdateDlg::ClearStatus() {
    onUi([](CUpdateDlg& d) { d.setStatus(""); });
}
void CUpdateDlg::AppendStatus(const std::string& text) {
    onUi([text](CUpdateDlg& d) { d.setStatus(d.status_ + text + "\r\n"); });
}
void CUpdateDlg::SetStatusText(const std::string& text) {
    onUi([text](CUpdateDlg& d) { d.setStatus(text); });
}
void CUpdateDlg::ShowControl(int id, bool show) {
    onUi([id, show](CUpdateDlg& d) {
        if (Window* w = d.GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
    });
}
void CUpdateDlg::EnableControl(int id, bool enable) {
    onUi([id, enable](CUpdateDlg& d) {
        if (Window* w = d.GetDlgItem(id)) w->EnableWindow(enable);
    });
}
void CUpdateDlg::SetControlText(int id, const std::string& text) {
    onUi([id, text](CUpdateDlg& d) {
        if (Window* w = d.GetDlgItem(id)) w->SetWindowText(text);
    });
}
void CUpdateDlg::SetProgress(int position) {
    onUi([position](CUpdateDlg& d) { d.progress_.SetPos(position); });
}
void CUpdateDlg::SetShown(bool shown) { shown_ = shown; }

void CUpdateDlg::EndRunIfHidden() {
    // The run is over: a further press of the re-download button may start one.
    onUi([](CUpdateDlg& d) { d.running_ = false; });
    if (visibleMode_) return;
    UpdateLog().Write("程序退出!");
    onUi([](CUpdateDlg& d) {
        if (d.endHook_) d.endHook_();
    });
}

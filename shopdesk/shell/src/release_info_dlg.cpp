#include "shell/release_info_dlg.h"

#include <filesystem>

#include "base/daily_log.h"
#include "platform/exit_process.h"
#include "platform/process.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "shell/update_notice.h"
#include "xml/xml_config.h"

using namespace platform::ui;

namespace {

// The rich edits' default character format: 7.2 points, black, the control's face.
constexpr int kNotesTwips = 144;

bool StartHidden(const std::string& setup, const std::string& folder) {
    platform::Process installer;
    return installer.Start(setup, {}, folder, SW_HIDE) == platform::ProcessError::Ok;
}

}  // namespace

CReleaseInfoDlg::CReleaseInfoDlg(Window* parent, std::string programDir, std::string programVersion, int showUpdHints)
    : Dialog(parent), m_programDir(std::move(programDir)), m_programVersion(std::move(programVersion)),
      m_showUpdHints(showUpdHints) {
    SetTemplate("", WS_POPUP, Size{kWidth, kHeight});
    m_gifPath = m_programDir + "image/findpwdbk.gif";
    m_backgroundPath = m_programDir + "image/bkg_updonline.png";
    startInstaller = StartHidden;
    exitProcess = [](int status) { platform::ExitProcess(status); };
}

CReleaseInfoDlg::~CReleaseInfoDlg() {
    DestroyWindow();
}

bool CReleaseInfoDlg::HasUpdateInfo() const {
    std::error_code ec;
    return std::filesystem::exists(m_programDir + kUpdateFolder + "/" + kUpdateInfo, ec);
}

bool CReleaseInfoDlg::HasSetup() const {
    std::error_code ec;
    return std::filesystem::exists(m_programDir + kUpdateFolder + "/" + kInstaller, ec);
}

bool CReleaseInfoDlg::CheckUpdateInfo() {
    const UpdateCheck c = ::CheckUpdateInfo(m_programDir, m_programVersion, m_showUpdHints);
    m_bOptional = c.optional;
    return c.show;
}

bool CReleaseInfoDlg::OnInitDialog() {
    SetWindowText("岚帆台客户端--更新提示");
    m_picture.Create("", WS_CHILD | WS_VISIBLE, MapDialogRect({4, 18, 4 + 35, 18 + 22}), this, kIdPicture);
    m_notes.Create("", WS_CHILD | WS_VISIBLE | ES_READONLY, MapDialogRect({100, 18, 100 + 211, 18 + 115}), this,
                   kIdNotes);
    m_noRemind.Create("本次更新不再提示", WS_CHILD | BS_AUTOCHECKBOX, MapDialogRect({97, 140, 97 + 80, 140 + 10}), this,
                      kIdNoRemind);
    m_noRemind.ShowWindow(m_bOptional ? SW_SHOW : SW_HIDE);
    m_install.Create("安装", WS_CHILD | WS_VISIBLE, MapDialogRect({69, 158, 69 + 52, 158 + 18}), this, kIdInstall);
    m_skip.Create("不安装", WS_CHILD | WS_VISIBLE, MapDialogRect({152, 158, 152 + 52, 158 + 18}), this, kIdSkip);
    for (CUIButton* b : {&m_install, &m_skip}) {
        b->SetBitmaps(132, 133, 131, 130, false);
        b->SetTextColor(Rgb(255, 255, 255));
    }
    LoadReleaseNotes();
    return true;
}

void CReleaseInfoDlg::LoadReleaseNotes() {
    m_notes.SetDefaultCharFormat(kNotesTwips, Rgb(0, 0, 0), "");
    m_notes.SetReadOnly(true);
    for (const std::string& line : ReleaseNoteLines(m_programDir + kUpdateFolder + "/" + kUpdateInfo))
        m_notes.AppendLine(line);
}

void CReleaseInfoDlg::OnPaint() {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    const Rect r = GetWindowRect();
    if (r.Width() != kWidth || r.Height() != kHeight) MoveWindow((cx - kWidth) / 2, (cy - kHeight) / 2, kWidth, kHeight);
    PaintDc dc(this);
    Image bg;
    if (bg.Load(m_backgroundPath)) dc.DrawImage(bg, 0, 0);
}

void CReleaseInfoDlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (show && m_picture.Load(m_gifPath)) m_picture.Draw();
}

bool CReleaseInfoDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kIdInstall: OnInstall(); return true;
        case kIdSkip: OnSkip(); return true;
        case kIdNoRemind: OnNoRemind(); return true;
        default: return Dialog::OnCommand(id, code, control);
    }
}

void CReleaseInfoDlg::OnInstall() {
    const std::string folder = m_programDir + kUpdateFolder;
    std::string why;
    if (!InstallerIsTrusted(m_programDir, &why)) {
        // Downloaded code runs only from a folder no one else could have changed.
        WriteLog("安装程序未通过检查,不运行", why.c_str());
        InstallFailed(why);
        return;
    }
    if (!startInstaller(folder + "/" + kInstaller, folder)) {
        WriteLog("启动安装程序失败", folder.c_str());
        InstallFailed("不能启动");
        return;
    }
    // The installer replaces this program's files: nothing more of it may load.
    WriteLog("启动安装程序", "程序退出");
    exitProcess(0);
}

// A forced update has two outcomes only, the installer or the program's end:
// an installer that cannot run is told and ends the program; an optional one
// is told and the old program goes on.
void CReleaseInfoDlg::InstallFailed(const std::string& why) {
    const std::string text = "安装程序" + why + "，更新未能安装。" +
                             (m_bOptional ? std::string("请稍后重新下载更新。") : std::string("本次为强制更新，程序将退出。"));
    MessageBox(GetSafeHwnd(), text, "更新提示", MB_OK | (m_bOptional ? MB_ICONWARNING : MB_ICONERROR));
    EndDialog(m_bOptional ? IDOK : IDCANCEL);
}

void CReleaseInfoDlg::OnSkip() {
    if (!m_bOptional) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_noRemind.GetCheck() == BST_CHECKED) DeleteFolder(m_programDir + kUpdateFolder);
    EndDialog(IDOK);
}

void CReleaseInfoDlg::OnNoRemind() {
    const bool ticked = m_noRemind.GetCheck() == BST_CHECKED;
    CXmlConfig config;
    config.SetValue((m_programDir + "config/autoupdate.xml").c_str(), xml::kInfoSection, "ShowUpdHints",
                    ticked ? "0" : "1");
    WriteLog(ticked ? "设置为不提醒" : "设置为提醒", "");
}

int RunReleaseInfo(const std::string& programDir, const std::string& programVersion, int showUpdHints) {
    CReleaseInfoDlg notice(nullptr, programDir, programVersion, showUpdHints);
    if (!notice.CheckUpdateInfo()) return IDOK;
    return notice.DoModal();
}

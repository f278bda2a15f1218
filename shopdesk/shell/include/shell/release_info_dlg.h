#pragma once

#include <functional>
#include <memory>
#include <string>

#include "commonui/picture_ex.h"
#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/rich_text.h"

// The update notice at start: the release notes of the update waiting in
// UpdateFolder, "安装" and "不安装", and for an optional update the box
// "本次更新不再提示". Start-up constructs it, calls CheckUpdateInfo and shows it
// only when that says so.
class CReleaseInfoDlg : public platform::ui::Dialog {
public:
    enum : int { kIdPicture = 1088, kIdNotes = 1000, kIdNoRemind = 1004, kIdInstall = 1002, kIdSkip = 1003 };
    static constexpr int kWidth = 400, kHeight = 295;

    // `programDir` ends with a separator; `programVersion` the running program's.
    CReleaseInfoDlg(platform::ui::Window* parent, std::string programDir, std::string programVersion,
                    int showUpdHints);
    ~CReleaseInfoDlg() override;

    bool CheckUpdateInfo();
    bool IsOptional() const { return m_bOptional; }
    bool HasUpdateInfo() const;
    bool HasSetup() const;

    // How the installer is started and the program ended (tests replace them).
    std::function<bool(const std::string& setupPath, const std::string& folder)> startInstaller;
    std::function<void(int status)> exitProcess;

    platform::ui::RichEdit& notes() { return m_notes; }
    platform::ui::Button& noRemind() { return m_noRemind; }
    CUIButton& installButton() { return m_install; }
    CUIButton& skipButton() { return m_skip; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnShowWindow(bool show, unsigned status) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnOK() override {}
    // Escape is "不安装": a forced update ends the program, an optional one goes on.
    void OnCancel() override { OnSkip(); }

private:
    void LoadReleaseNotes();
    void OnInstall();
    void InstallFailed(const std::string& why);
    void OnSkip();
    void OnNoRemind();

    std::string m_programDir, m_programVersion;
    int m_showUpdHints = 0;
    bool m_bOptional = false;
    std::string m_gifPath, m_backgroundPath;
    CPictureEx m_picture;
    platform::ui::RichEdit m_notes;
    platform::ui::Button m_noRemind;
    CUIButton m_install, m_skip;
};

// Start-up's call: constructs the notice, checks the folder and runs the
// notice when it is to be shown; IDCANCEL ends the program with status 0.
int RunReleaseInfo(const std::string& programDir, const std::string& programVersion, int showUpdHints);

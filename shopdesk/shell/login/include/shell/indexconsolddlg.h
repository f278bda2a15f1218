#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "commonui/ui_picture.h"
#include "platform/module.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image.h"
#include "shell/code_session.h"
#include "shell/login_exchange.h"
#include "shell/login_files.h"
#include "shell/login_seams.h"

// The login page: the first page of the start window, made as its child from
// template 141 (538 x 296 dialog units, "宋体" 9). Enter and Escape never close
// it. The login exchange runs on a worker that touches no window: its effects
// come back to the page's thread.
class CIndexconsolddlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 141;
    static constexpr int kWidthDu = 538;
    static constexpr int kHeightDu = 296;
    // Control ids of the template.
    enum : int {
        kLogin = 1,
        kPartner = 1014,
        kTitle = 1032,
        kUser = 1033,
        kPassword = 1034,
        kRegister = 1035,
        kForgot = 1036,
        kRebind = 1037,
        kPortal = 1038,
        kPortal2 = 1039,
        kStatus = 1040,
        kRemember = 1041,
        kAutoStart = 1042,
        kCode = 1043,
        kNewCode = 1113,
        kCodeLabel = 1115,
        kFirstBank = 1015,
    };
    static constexpr unsigned kWaitTimer = 1011;

    CIndexconsolddlg();
    ~CIndexconsolddlg() override;

    // Makes the page's window hidden as a child of `parent`; the parent moves
    // and shows it.
    bool CreatePage(platform::ui::Window* parent);

    // Start-up's calls. AutoLogin signs in with the saved credentials before the
    // start window is shown: 0 when a login was attempted, -1 when nothing is
    // saved to sign in with.
    int AutoLogin();
    void FreeAdvertModule();
    std::string GetAuth() const { return auth_; }
    int SendFlag() const { return sendFlag_; }

    // Where the page looks for its files and settings (the program directory
    // of the host record by default, read at construction).
    const std::string& ProgramDir() const { return programDir_; }
    // The automatic login's pause before its request (3 s as shipped).
    void SetAutomaticDelay(std::chrono::milliseconds delay) { automaticDelay_ = delay; }

    // State for tests and pictures.
    bool CodeNeeded() const { return verified_ != 1 || wrongPasswords_ >= 2; }
    bool CodeReady() const { return code_.Ready(); }
    const std::string& CurrentCode() const { return code_.Code(); }
    int WrongPasswords() const { return wrongPasswords_; }
    bool ExchangeRunning() const { return running_; }
    // Waits (handling messages) until the running exchange has ended.
    bool WaitForExchange(std::chrono::milliseconds timeout);
    std::optional<LoginResult> LastResult() const { return lastResult_; }

    void ReadConfigIni();
    void WriteCodeScript();  // a new code, then it is shown
    void ShowCodePicture();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    void OnTimer(std::uintptr_t id) override;
    void OnShowWindow(bool show, unsigned status) override;

private:
    class PageView;
    class AutoView;
    friend class PageView;
    friend class AutoView;

    void CreateControls();
    void FillSavedCredentials();
    void ShowAdvertisement();
    void SetCodeControlsVisible(bool visible);
    void OnLoginCommand();
    void OnRebindCommand();
    BindOutcome RunBinding(const std::string& user, const std::string& password, bool rebind);
    void OpenLink(unsigned id);
    void StopWait();
    void SetStatus(const std::string& text);
    LoginRequest MakeRequest(int automatic) const;
    void JoinWorker();
    void Hint(const std::string& text, unsigned icon);

    std::string programDir_;
    LoginSettings settings_;
    std::string encWorkingKey_;
    std::string userName_, password_;
    int automatic_ = 0;
    int sendFlag_ = 0;
    std::string auth_;
    int terminalChecks_ = 0;
    int verified_ = 0;
    int wrongPasswords_ = 0;
    int dots_ = 0;
    bool codeMadeWhilePainting_ = false;
    CodeSession code_;
    platform::ui::Image codePicture_;
    platform::ui::Image background_, linkBackground_;
    std::chrono::milliseconds automaticDelay_{3000};
    platform::Module advertModule_;
    std::optional<LoginResult> lastResult_;

    CUIButton btnLogin_, btnPortal_, btnPortal2_, btnRegister_, btnForgot_, btnRebind_;
    CUIEdit editUser_, editPassword_, editCode_;
    platform::ui::Static codeLabel_, status_;
    CUILabel newCode_, remember_, autoStart_, partner_, title_;
    std::unique_ptr<CUIPicture[]> banks_;

    std::atomic<bool> running_{false};
    std::thread worker_;
};

#pragma once

#include <json/value.h>

#include <chrono>
#include <optional>
#include <string>

#include "base/hint_box.h"
#include "shell/login_files.h"

struct HostContext;

// The Password field of 8011 is the lock screen's: the MD5 of the password,
// each half encrypted under the working key that config.ini's fourth value
// holds under the master key (MakeLockPassword).

// The payment core's terminal-management check (checkPosFormTms) on a thread of
// its own, whose result is not read; nothing without the core or the export.
void StartTmsCheck();

// Moves the front end to the next address pair of addr.xml (1, 2, 3, 1...):
// Info/type + 1 below 3, else 1; ip<n> and ipdown<n> into the host record's
// front-end and download addresses; type written back. Returns the new number.
int RotateServer(const std::string& programDir, HostContext& host);

// What the login page shows and does for an exchange. The exchange runs on a
// worker (the button) or on the calling thread (the automatic login); every
// call here comes back only after its effect is done, on the UI thread when
// there is a window.
class LoginView {
public:
    virtual void StopWait() = 0;  // the waiting animation ends, the login button is usable
    virtual void ShowMessage(const std::string& text, HintKind kind) = 0;
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual void PasswordRefused() = 0;  // one more "密码错误" answer
    virtual void HideStartWindow() = 0;
    virtual void RunGoodsDownload(bool allGoods) = 0;  // the modal data download dialog
    // Signed in: the page keeps the permission text and the SendFlag flag
    // (unchanged when absent), enables its button and closes the start window.
    virtual void SignedIn(const std::string& auth, std::optional<int> sendFlag) = 0;
    // The operator declined the IP-limit question: the start window ends
    // without signing in, so the program ends.
    virtual void EndNotSignedIn() = 0;

protected:
    ~LoginView() = default;
};

// Inputs of one exchange, read before it starts.
struct LoginRequest {
    std::string userName;
    std::string password;
    int automatic = 0;       // 1 for the automatic login
    bool remember = false;   // "记住用户名和密码"
    bool autoStart = false;  // "开机自动登录"
    std::string programDir;
    std::string encWorkingKey;
    LoginSettings settings;
    std::chrono::milliseconds automaticDelay{3000};
    int httpTimeoutSeconds = 10;
};

enum class LoginEnd { SignedIn, Refused, NotJson, Unreachable, SetupStopped, Declined, Failed };

struct LoginResult {
    LoginEnd end = LoginEnd::Failed;
    int updatePending = 1;   // from UpD.ini before the request
    std::string retMessage;  // of a refusal
};

// The login exchange 8011 with server rotation, then the sign-in set-up.
LoginResult Login8011(const LoginRequest& request, LoginView& view);

// The sign-in set-up after an 8011 answer whose RetCode begins with "00".
LoginEnd RunSignInSetup(const Json::Value& answer, const LoginRequest& request, int updatePending,
                        LoginView& view);

// config/autoupdate.xml Info/ShowUpdHints "1" or "0"; always true.
bool SetUpdateHints(const std::string& programDir, bool on);

#pragma once

#include <functional>
#include <string>

#include "bind/bind_rules.h"

// The binding exchange and everything it records, without windows: the dialog
// gives it the form's texts and a BindPrompts for its boxes; the opener gives
// the follow-ups that belong to the login page or the main program.
namespace bind {

// What the binding asks of the window that runs it (all on the UI thread).
class BindPrompts {
public:
    virtual ~BindPrompts() = default;
    // kind 0 information, 1 warning, 2 error.
    virtual void Hint(const std::string& text, int kind) = 0;
    // The re-bind question with OK and cancel: true for OK.
    virtual bool Confirm(const std::string& text) = 0;
    // The login-area question with Yes and No: true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // Hides the binding dialog and runs the data download dialog modally.
    virtual void RunDataDownload() = 0;
};

// Follow-ups that other parts of the program own. An empty one is skipped.
struct BindServices {
    // The T+0 query of the sign-in (fills the T+0 fields of the host record).
    std::function<void()> loadT0Info;
    // The card phone query of the sign-in.
    std::function<void()> queryCardPhone;
    // Saves user name and password for the automatic login.
    std::function<void(const std::string& user, const std::string& password)> saveLoginSettings;
    // Starts the payment core's terminal-management check on its own thread.
    std::function<void()> startFirmwareCheck;
    // Ends the program (the login-area question answered No).
    std::function<void()> requestQuit;
};

// Where the T+0 query leaves its state and notice in the host record's T+0 texts.
inline constexpr int kT0StateIndex = 2;
inline constexpr int kT0NoticeLengthIndex = 3;
inline constexpr int kT0NoticeIndex = 4;

// The texts of the boxes the binding shows.
inline constexpr const char* kRebindQuestion = "重新绑定会清除您的相关数据,请确定是否重新绑定";
inline constexpr const char* kNoConnection = "连接失败,请检查本地网络或者稍候再试!";
inline constexpr const char* kBadAnswer = "数据返回错误!";
inline constexpr const char* kCommFailed = "通讯失败，请重试!";
inline constexpr const char* kAreaQuestion = "尊敬的商户，您好！请在授权区域内使用，若有疑问，请致客服电话：";

class TerminalBinding {
public:
    TerminalBinding(BindPrompts& prompts, BindServices services, bool rebind);

    // The binding of the OK command. True when it completed (the dialog then ends);
    // false when it stopped with the dialog open (or the program asked to end).
    bool Bind(const BindFields& fields);

    // The 7026 twin: fills the permission text and the function lists.
    bool QueryPermissions7026();

    // The web-ID look-up by user name with the server rotation of addr.xml;
    // the merchant number found, empty when none. An empty user name only warns.
    std::string FindMerchantId(const std::string& userName);

    const std::string& Auth() const { return auth_; }
    int SendFlag() const { return sendFlag_; }
    int IpLimit() const { return ipLimit_; }
    bool QuitRequested() const { return quit_; }

    // The volume serial the register number and client id come from (tests fix it).
    static void SetVolumeSerialOverride(std::function<std::uint32_t()> serial);
    static MachineTexts CurrentMachineTexts();

private:
    bool bindSteps(const BindFields& f);
    void applyFinancing(const BindAnswer& a);

    BindPrompts& prompts_;
    BindServices services_;
    bool rebind_;
    std::string auth_;
    int sendFlag_ = 0;
    int ipLimit_ = 1;
    bool quit_ = false;
};

}  // namespace bind

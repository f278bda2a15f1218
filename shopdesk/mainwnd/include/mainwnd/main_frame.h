#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "commonui/ui_picture.h"
#include "commonui/waitfor_dlg.h"
#include "mainwnd/button_vectors.h"
#include "mainwnd/main_menus.h"
#include "mainwnd/permissions.h"
#include "mainwnd/plugin_module.h"
#include "mainwnd/setter_table.h"
#include "platform/event.h"
#include "platform/joining_thread.h"
#include "platform/module.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/tray.h"

class CHomeDlg;
class CParentdlg;
class CSnapCapture;
class COnLineDlg;
struct BindOutcome;  // bind/bind_entry.h
class CMainFrame;

// What the start-up hands the main window: the process-wide records and modules.
struct MainFrameEnv {
    HostContext* ctx = nullptr;
    platform::Module* txncore = nullptr;        // freed by the exit
    platform::Event* terminalEvent = nullptr;   // handed to plug-ins
    std::function<void()> closeTerminalEvent;   // the exit's last step
    std::vector<MenuEntry>* topMenu = nullptr;  // group list (g_vecTopMenu)
    std::vector<MenuEntry>* subMenu = nullptr;  // entry list (g_vecSubMenu)
    PayWayList* payWays = nullptr;
    bool payWaysFromServer = false;
    int checkPos = 0;  // terminal capability code
    int limitIp = 1;
    int autoStart = 0;  // g_nAutoStart
    int sendFlag = 0;   // the login reply's send flag
};

// Steps of the initialisation, the exit and the messages that other features
// own; each is one call, empty until its feature arrives. Tests replace them.
struct FrameSteps {
    std::function<void(CMainFrame&)> startNotifier;                   // alertwindow manager
    std::function<void(std::uint32_t w, std::int64_t l)> postNotifier;  // WM_NOTIFIER to alertwindow
    std::function<void(CMainFrame&)> startUnreadCount;                // request 7024 worker
    std::function<void(CMainFrame&)> startServerCheck;                // reachability and adv.xml
    std::function<bool(CMainFrame&)> registerCaptureHotKey;           // false: registration failed
    std::function<int()> lastHotKeyError;
    std::function<void(CMainFrame&)> startDiagnosticUpload;
    std::function<void(CMainFrame&)> startTermUpdateCheck;
    std::function<void(CMainFrame&)> startUrlListener;
    std::function<void(CMainFrame&)> stopUrlListener;
    std::function<void(CMainFrame&)> runGuideDialog;
    std::function<void(CMainFrame&)> runModifyPwdDialog;
    std::function<void(CMainFrame&)> runPwdProtReminder;  // timer 100
    std::function<bool()> confirmExit;                       // the OK/Cancel question
    std::function<std::string()> autoStartCommand;           // start with Windows value
    std::function<void(bool on)> setAutoStart;
    std::function<platform::ui::Window*(CMainFrame&)> createLockScreen;
    std::function<void(CMainFrame&)> runOnlineUpdate;  // "在线升级"
    std::function<void(CMainFrame&)> restartNotifier;  // after a rebind
    // WM_NOTIFIER and WM_COPYDATA to this window; nothing: not handled here.
    std::function<std::optional<platform::ui::LResult>(CMainFrame&, const platform::ui::Message&)> companionMessage;
    std::function<BindOutcome(CMainFrame&)> runRebindDialog;  // the binding dialog in re-bind mode
};
FrameSteps DefaultFrameSteps();

// The main window: borderless, rounded, 877 x 599, the program's main loop.
class CMainFrame : public platform::ui::Dialog {
public:
    using Hwnd = platform::ui::Hwnd;

    static constexpr int kWidth = 877;
    static constexpr int kHeight = 599;
    static constexpr unsigned kTrayId = 140;
    static constexpr std::uintptr_t kPwdTimer = 100;
    static constexpr std::uintptr_t kPageSweepTimer = 101;  // removes the filled pages once read

    explicit CMainFrame(MainFrameEnv env, FrameSteps steps = DefaultFrameSteps());
    ~CMainFrame() override;

    void SetAuth(const std::string& auth);
    void SetPublicData();
    void ShowMain(bool show);

    bool IsPermitted(const std::string& name) const { return m_auth.IsPermitted(name); }
    bool IsAnyPermitted(const std::string& names) const { return m_auth.IsAnyPermitted(names); }
    std::string LookupTipPermissions(const std::string& id) const;
    void LoadTipMap();

    // Plug-in host.
    platform::ui::LResult OnOpenModule(int code, platform::ui::LParam data, const std::string& text);
    platform::ui::LResult OnOpenFunction(const std::string& text);
    void OnCheckNetwork();
    std::string MakeAppendValue(int kind) const;
    HostValues CurrentHostValues() const;

    // Panels.
    void BuildButtonVectors();
    void UpdateGroupFlags();
    void LoadHomePanel();
    void LoadNoticeBoard();
    void OpenOrderDetail(const std::string& orderNo, Hwnd sender);

    // Pay ways.
    void BuildPayWayList(bool serverReturned);
    void StartPayWaySetup();
    bool PayWayPresent(int index) const { return m_payFlags[std::size_t(index)] != 0; }

    // Lock, rebind and exit.
    void OnLock();
    platform::ui::LResult OnUnlocked(int view);
    // The rebind command's effect on this window: the new permission text when
    // the binding completed, then vectors, panels and pay ways again.
    void Rebind(bool bound, const std::string& auth);
    void OnExit();

    // Menus and title commands (main_menus.cpp).
    bool OnMenuCommand(unsigned id);  // false: not one of them
    void OnSystemMenu();
    void OnServiceMenu();
    void OnRebindCommand();
    void OnOnlineService();
    void OnAllFunctions();
    void OnCardPhonePage(mainmenu::CardPhoneForm form);
    void OpenPortalPage(const std::string& page);
    platform::ui::Rect ButtonScreenRect(int id) const;
    const platform::ui::PopupMenu& systemMenu() const { return m_systemMenu; }
    const platform::ui::PopupMenu& serviceMenu() const { return m_serviceMenu; }
    COnLineDlg* onlineDialog() const { return m_online.get(); }

    // State read by other features and by tests.
    int m_nShowState = 0;
    int m_nCentreView = 0;
    int m_bRebound = 0;
    int m_nAutoStart = 0;
    int m_nSendFlag = 0;
    std::uint8_t m_bT0Flag = 0;
    std::uint8_t m_networkState = 1;
    std::uint8_t m_terminalState = 1;
    std::string m_strWebOrderNo;
    std::string m_strPortalLogin;
    std::string m_strImageDir;
    ButtonVectors m_vectors;
    std::vector<TipMapEntry> m_tipMap;
    int m_quickCount = 0;
    int m_counterCount = 0;
    bool m_orderLedgerVisible = false;
    bool m_procureLedgerVisible = false;
    Hwnd m_hHomePanel = 0;
    bool m_locked = false;
    int m_bAutoRun = 0;  // start with Windows, as the tray menu last saw it

    CHomeDlg* navigationBar() const { return m_navBar.get(); }
    CParentdlg* payoutDialog() const { return m_payout.get(); }
    CSnapCapture* snapCapture() const { return m_snap.get(); }  // from the initialisation to the exit
    platform::ui::TrayIcon& trayIcon() { return m_tray; }
    PluginModule& plugin(int code);  // 1 quick, 2 counter, 5 order ledger, 8 procurement
    PluginModule& homePanel() { return m_homePanel; }
    PluginModule& noticeBoard() { return m_noticeBoard; }
    const std::string& auth() const { return m_auth.text(); }
    MainFrameEnv& env() { return m_env; }
    FrameSteps& steps() { return m_steps; }
    platform::ui::Window* control(int id) const;
    // The network-check worker, while one runs.
    bool networkCheckRunning() const { return m_networkThread.joinable(); }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override;
    void OnPaint() override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnTimer(std::uintptr_t id) override;
    void OnDestroy() override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    bool OnCommand(unsigned id, unsigned code, Hwnd control) override;

private:
    void CreateControls();
    void SetupToolTips();
    void AddTrayIcon();
    void RemoveTrayIcon();
    platform::ui::LResult OnTrayNotify(unsigned id, unsigned mouse);
    void ShowTrayMenu();
    bool PreTranslate(const platform::ui::Message& msg);
    void ApplyNetworkState();
    void SetLabel(int id, const std::string& text);
    void OpenCashier(int code);
    void OpenExpoDesk();
    void OpenPayout(const std::string& text);
    void OpenLedger(int code);
    void DestroyPluginWindows();
    void FreePlugins();
    void FinishExit();
    // What the confirmed exit no longer lets through (quietly dropped).
    bool RefusedWhileExiting(const platform::ui::Message& msg) const;
    void JoinWorkers();
    void HomeShowOrHide(int mode);
    void NoticeShowOrHide(int command);
    void LedgerShowOrHide(int code, int command);

    MainFrameEnv m_env;
    FrameSteps m_steps;
    PermissionText m_auth;
    std::array<std::uint8_t, 8> m_payFlags{};

    PluginModule m_quickTill, m_counterTill, m_orderLedger, m_procureLedger, m_homePanel, m_noticeBoard;
    bool m_firstQuick = true, m_firstCounter = true, m_firstOrderLedger = true, m_firstProcure = true;

    std::unique_ptr<CHomeDlg> m_navBar;
    std::unique_ptr<CParentdlg> m_payout;
    std::unique_ptr<CSnapCapture> m_snap;
    std::unique_ptr<CWaitfordlg> m_wait;
    std::unique_ptr<COnLineDlg> m_online;
    platform::ui::PopupMenu m_systemMenu, m_serviceMenu;
    platform::ui::Window* m_lockScreen = nullptr;
    platform::ui::TrayIcon m_tray;
    std::vector<std::unique_ptr<platform::ui::Window>> m_controls;
    platform::JoiningThread m_networkThread;
    int m_centreX = 0, m_centreY = 0;
    bool m_exited = false;
    bool m_exiting = false;  // from the confirmed exit on
};

extern CMainFrame* g_pMainFrame;
extern int g_nExitGuard;

// Messages of this window's own workers.
constexpr std::uint32_t WM_MAINFRAME_NETCHECKED = 0x0400 + 0x3A1;  // wParam 1 up, 0 down, 2 no do_Check
constexpr std::uint32_t WM_MAINFRAME_FINISHEXIT = 0x0400 + 0x3A2;  // the exit, once the modal runs have unwound

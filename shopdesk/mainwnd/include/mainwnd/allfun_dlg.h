#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/plugin_abi.h"
#include "commonui/ui_button.h"
#include "commonui/ui_messages.h"
#include "mainwnd/allfun_layout.h"
#include "mainwnd/button_vectors.h"
#include "mainwnd/permissions.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"

// What the all-functions page reads from the main window.
struct AllFunEnv {
    HostContext* ctx = nullptr;
    const std::vector<MenuEntry>* topMenu = nullptr;
    const ButtonVectors* vectors = nullptr;
    const PermissionText* auth = nullptr;
    std::string portalPrefix;              // the main window's sign-on prefix
    platform::ui::Hwnd mainWnd = 0;        // receives the module codes
    platform::ui::Hwnd homePanel = 0;      // the home panel plug-in's window
};

// A skinned picture's click (0x7D70) with its function code: not opened here.
constexpr std::uint32_t WM_FUNCTION_UNAVAILABLE = WM_HOST_PICTURECLICK;

// "全站导航": every function at once, one row per group, the held ones first.
class CAllFunShowDlg : public platform::ui::Dialog {
public:
    static constexpr int kWidth = 907, kHeight = 599, kCentreWidth = 892;
    static constexpr int kIdClose = 1075;

    explicit CAllFunShowDlg(AllFunEnv env);
    ~CAllFunShowDlg() override;

    // The navigation bar, which takes the group codes.
    platform::ui::Hwnd m_hHomeWnd = 0;

    const allfun::PageLayout& layout() const { return m_layout; }
    const std::vector<std::unique_ptr<CUIButton>>& buttons() const { return m_buttons; }
    // Handlers, reachable for the tests as the messages reach them.
    platform::ui::LResult OnOpenFunction(const std::string& code, platform::ui::LParam restricted);
    platform::ui::LResult OnFunctionUnavailable(const std::string& code);
    void ShowFunctionMenu(const std::string& tileCode, int menuId);
    bool HasMenuRight(const std::string& id);
    const platform::ui::PopupMenu* loadedMenu(int id) const;

    // The sign-on operations of the portals.
    void OpenUserLoginPage(const std::string& type);
    void CheckUserAndOpenService(const std::string& service);
    void OpenTicketPage(const std::string& ticket, const std::string& termType, const std::string& service,
                        const std::string& transUrl);
    void OpenFinancingPortal();
    void OpenPortalLoginPage(int key);
    void OpenCardPortalLoginPage(const std::string& address);

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void BuildButtons();
    void DrawCaptions(platform::ui::Dc& dc, int kind);
    void OpenPortalPage(int urlId);
    void OpenApplyPage();
    void OpenTemplatePage(const char* templateName, const std::string& target);
    void OpenSignOnAddress(const std::string& address);

    AllFunEnv m_env;
    std::string m_strImageDir;
    std::string m_strPortalPrefix;
    CUIButton m_btnClose;
    allfun::PageLayout m_layout;
    std::vector<std::unique_ptr<CUIButton>> m_buttons;
    std::map<int, platform::ui::PopupMenu> m_menus;
    std::optional<bool> m_right14, m_right18;
};

#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "commonui/ui_picture.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/types.h"

// The two panels of the home area: child windows on the same rectangle of the
// host's main window that replace each other.

// Shared by both: a hidden child page of the host's window, placed once.
class CPanelPage : public platform::ui::Dialog {
public:
    // Creates the window hidden at the rectangle; false when that failed.
    bool CreateAt(int x, int y, int cx, int cy);

protected:
    explicit CPanelPage(platform::ui::Window* parent);
    // A page is only shown and hidden by the host: OK and Cancel (a tile whose
    // function code is 1 or 2 has that control id, Enter, Escape) never end it.
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    // True while the window is made: the layer shows a new modeless window,
    // which the panel does not count as a showing.
    bool m_bCreating = false;
};

// The navigation panel (template 6000): the buttons of one navigation group.
class CNoticeBoardMidDlg : public CPanelPage {
public:
    static constexpr int kTemplateId = 6000;
    explicit CNoticeBoardMidDlg(platform::ui::Window* parent);

    // The host's main window: where the panel's requests go.
    platform::ui::Hwnd m_hHostWnd = 0;
    // The group SetShowPos chose last.
    int m_nGroup = 1;

    // Remembers the group and shows only its buttons (known codes only).
    void ShowGroup(int group);
    // The tip box draws the tip of the button under the mouse (the host
    // forwards its mouse moves).
    void TrackTip(const MSG& msg);
    static constexpr int kTipBoxId = 6003;
    CUIPicture& TipBox() { return m_tipBox; }
    // How far the current group is scrolled up, in pixels.
    int ScrollOffset() const { return m_nScroll; }

    // A button's click (its function code; restricted for lParam 1).
    void OnFunctionClick(const std::string& code, bool restricted);
    // The user check of the kind, then its ticket page.
    void CheckConvenienceUser(const std::string& kind);
    void OpenTicketPage(const std::string& ticket, const std::string& kind);
    void OpenOrderLoanPage(const std::string& type);
    void OnFinancingLoan();
    // Whether the payout agreement is signed (8014, Flag "12").
    bool QuerySignState();
    void ShowGroupMenu(int code);
    // Whole "|"-closed entries of the rights text; an absent code is granted.
    bool HasRight(const std::string& code);
    void OpenLoginPageByKey(int key);
    void OpenLoginPageWithUrl(const std::string& label, const std::string& address);
    // The sign-on prefix of the last showing.
    const std::string& SignOnPrefix() const { return m_strPrefix; }
    const platform::ui::PopupMenu* LoadedMenu(int resource) const;


protected:
    // Builds the buttons at the first showing, and at every showing while
    // the host's rebuild flag is set.
    void OnShowWindow(bool show, unsigned status) override;
    bool OnInitDialog() override;
    void OnPaint() override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    struct Group {
        std::vector<std::unique_ptr<CUIButton>> buttons;
        std::size_t built = 0;  // entries the buttons were made from
    };
    std::array<Group, 7> m_groups;  // by kPanelGroups
    bool m_bShown = false;
    std::string m_strPrefix;
    std::optional<bool> m_bRight14, m_bRight18;  // looked up once for the panel's life
    std::map<int, platform::ui::PopupMenu> m_menus;  // by resource, loaded once
    std::string m_strTicket;
    CUIPicture m_tipBox;
    int m_nScroll = 0;

    void LoadTips();
    void LoadUrlTable();
    // A long group scrolls by the wheel; the other groups keep their places.
    void ScrollGroup(int wheelDelta);
    void PlaceGroup(Group& group);

    void ReportUserAction(const char* label);
    void OpenModule(int code);
    void OpenPageOfKey(int key);
    void OpenApplicationPage();
    void OpenInventoryPage();
    void OpenFilledLoginPage(const char* templateName, const char* logTag, const std::string& address);

    void BuildGroupButtons(int code, const std::vector<PanelButton>& list, Group& group);
    static void ShowGroupButtons(Group& group, bool show);
    static bool GroupVisible(const Group& group);
};

// The home panel (template 6002): the greeting, the quick cashier, the
// credit line with its disbursement link, and the advertisement strip.
class CHomeMidDlg : public CPanelPage {
public:
    static constexpr int kTemplateId = 6002;
    static constexpr int kQuickCash = 1100, kGreeting = 1378, kCredit = 6007, kCreditLink = 6008;
    explicit CHomeMidDlg(platform::ui::Window* parent);

    // The host's main window: where the quick cashier is asked for.
    platform::ui::Hwnd m_hHostWnd = 0;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    CUIButton m_btnQuickCash;
    CUILabel m_greeting, m_credit, m_creditLink;

    void LoadAdvertStrip();
    void OnQuickCashClicked();
    void OnCreditLinkClicked();
};

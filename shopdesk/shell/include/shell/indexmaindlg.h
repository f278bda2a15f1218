#pragma once

#include <atomic>
#include <string>

#include "commonui/ui_button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "shell/indexconsolddlg.h"
#include "shell/start_pages.h"
#include "shell/start_window.h"

// The start window: borderless, 800 x 599, four pages under four image tabs
// (login, download, information, help), minimise and close buttons, a version
// label and a footer. The close button ends it with m_bLoginPending still 1;
// CloseAfterLogin ends it signed in (0).
class CIndexmaindlg : public platform::ui::Dialog, public IStartWindow {
public:
    static constexpr int kTemplateId = 136;
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 599;
    // The strip along the top by which the window is dragged (0 < y < 30).
    static constexpr int kDragStripHeight = 30;

    enum ControlId {
        kTabInfo = 1006,
        kTabDownload = 1007,
        kTabHelp = 1008,
        kTabLogin = 1009,
        kMinimize = 1010,
        kClose = 1011,
        kVersionLabel = 1012,
        kFooter = 1013,
    };

    CIndexmaindlg();
    ~CIndexmaindlg() override;

    // Ends the window signed in; callable from any thread (a request to the
    // window's own thread, nothing destroyed here).
    void CloseAfterLogin() override;
    std::string UrlText(int key) const override;

    // Writes the bytes of one of the program's resources to a file; silent on failure.
    static void WriteResourceFile(const std::string& path, int id, const char* type);
    void LoadUrlTable();
    void LayoutFrameControls(bool measure);

    CIndexconsolddlg& LoginPage() { return m_pageLogin; }
    // The page of a tab (1009, 1007, 1006, 1008); null for another id.
    platform::ui::Window* PageOfTab(int tabId);
    CUIButton* TabButton(int tabId);

    // 1 until CloseAfterLogin has ended the window.
    std::atomic<int> m_bLoginPending{1};

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    void OnSize(unsigned type, int cx, int cy) override;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

private:
    void CreatePages();
    void ShowTab(int tabId);

    CUIButton m_btnMin;
    CUIButton m_btnClose;
    CUIButton m_btnLogin;
    CUIButton m_btnDownload;
    CUIButton m_btnInfo;
    CUIButton m_btnHelp;
    platform::ui::Static m_version;
    platform::ui::Static m_footer;

    std::string m_strBackground;
    std::string m_strLogo;
    std::string m_strTitleWords;
    std::string m_strSmallIcon;

    CIndexconsolddlg m_pageLogin;
    CIndexdownload m_pageDownload;
    CIndexinfodlg m_pageInfo;
    CIndexhelpdlg m_pageHelp;

    bool m_bPagesCreated = false;
};

#pragma once

#include "base/plugin_abi.h"
#include "platform/ui/dialog.h"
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
};

// The navigation panel (template 6000): the buttons of one navigation group.
class CNoticeBoardMidDlg : public CPanelPage {
public:
    static constexpr int kTemplateId = 6000;
    explicit CNoticeBoardMidDlg(platform::ui::Window* parent);

    // The host's main window: where the panel's requests go.
    platform::ui::Hwnd m_hHostWnd = 0;
    // The group SetShowPos chose last (0: none yet).
    int m_nGroup = 0;

    void ShowGroup(int group);
    // Hover tips follow the mouse moves the host forwards; they come with the
    // group buttons, until then a move changes nothing.
    void TrackTip(const MSG& msg);
};

// The home panel (template 6002).
class CHomeMidDlg : public CPanelPage {
public:
    static constexpr int kTemplateId = 6002;
    explicit CHomeMidDlg(platform::ui::Window* parent);
};

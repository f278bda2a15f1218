#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/plugin_abi.h"
#include "commonui/ui_button.h"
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
    // Hover tips follow the mouse moves the host forwards; they come with the
    // group buttons, until then a move changes nothing.
    void TrackTip(const MSG& msg);

protected:
    // Builds the buttons at the first showing, and at every showing while
    // the host's rebuild flag is set.
    void OnShowWindow(bool show, unsigned status) override;

private:
    struct Group {
        std::vector<std::unique_ptr<CUIButton>> buttons;
        std::size_t built = 0;  // entries the buttons were made from
    };
    std::array<Group, 7> m_groups;  // by kPanelGroups
    bool m_bShown = false;

    void BuildGroupButtons(int code, const std::vector<PanelButton>& list, Group& group);
    static void ShowGroupButtons(Group& group, bool show);
    static bool GroupVisible(const Group& group);
};

// The home panel (template 6002).
class CHomeMidDlg : public CPanelPage {
public:
    static constexpr int kTemplateId = 6002;
    explicit CHomeMidDlg(platform::ui::Window* parent);
};

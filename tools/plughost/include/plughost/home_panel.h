#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "plughost/plug_host.h"

namespace platform::ui {
class Window;
}

// The main window's side of the home panel library: the six exports bound by
// name and called in the host's order (the seven button lists, "POWER",
// "REBIND", ShowDlg at the home area, ShowOrHide 1), and the mouse moves of
// its message loop.
class HomePanelHost {
public:
    static constexpr int kX = 2, kY = 160, kWidth = 621, kHeight = 409;
    // The lists by kind, in the order SetBtnVector receives them.
    using Lists = std::array<std::vector<PanelButton>, 7>;

    explicit HomePanelHost(PlugHost& host) : host_(host) {}

    // The names of the exports that are missing, blank-separated.
    std::string Bind();
    // The host's opening: the lists, the rights, the rebind flag, ShowDlg and
    // ShowOrHide(1); the navigation panel's handle.
    std::uint64_t Open(Lists& lists, const std::string& power, bool rebound);

    std::uint64_t ShowDlg(int x, int y, int cx, int cy);
    void SetParam(const char* name, const char* value);
    void SetBtnVector(const char* kind, std::vector<PanelButton>* buttons);
    void ShowOrHide(int type);
    void SetShowPos(int group);
    // A WM_MOUSEMOVE at a point of the host window's client area.
    void MouseMove(int x, int y);

    // The visible panel in the middle of the home area (or null).
    platform::ui::Window* VisiblePanel() const;

private:
    PlugHost& host_;
};

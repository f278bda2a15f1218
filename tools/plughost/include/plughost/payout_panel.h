#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plughost/plug_host.h"

namespace platform::ui {
class Window;
}

// The host's panel for the payout plug-in, as the main window's CParentdlg
// drives it: the eight exports bound by name, the parameters and the terminal
// event handed over in the host's order before ShowForm at the panel's size,
// moves through Formsize, Tab, Enter and Esc to SetKeyDown, F5 closing the
// panel only when the plug-in reports "READY", and SetAction.
class PayoutPanel {
public:
    static constexpr int kWidth = 795, kHeight = 600;

    explicit PayoutPanel(PlugHost& host);
    ~PayoutPanel();

    // Binds the exports; Setmainhwnd is called when SetAction was found. The
    // names of the exports that are missing, blank-separated.
    std::string Bind();
    // The setters, then ShowForm(panel, host record, 0, 0, width, height).
    std::uint64_t Show(const std::string& yhkfk = "1", const std::string& limitIp = "1");
    void Resize(int width, int height);
    // A key press in the panel; true when the host swallowed it.
    bool Key(unsigned vk);
    void Action(int kind, const std::string& text);

    platform::ui::Window* panel() const;
    std::uint64_t page() const { return page_; }
    // How often the panel was asked to close (WM_CLOSE).
    int closeRequests() const;

private:
    struct Panel;
    PlugHost& host_;
    std::unique_ptr<Panel> panel_;
    std::uint64_t page_ = 0;
};

#pragma once

#include <memory>

#include "homepanel/panel_state.h"
#include "panel_dlgs.h"

struct HostContext;

// The library's state, one per process, on the host's user-interface thread.
// The user-action reports of the panels go through the foundations' 1009
// worker, whose report lock is compiled into this library: one report of the
// library at a time.
struct HomePanelState {
    PanelParams params;
    HostContext* ctx = nullptr;  // the last ShowDlg's record; never freed here
    // The panels' windows go with the library: their code lives here.
    std::unique_ptr<CNoticeBoardMidDlg> navigation;
    std::unique_ptr<CHomeMidDlg> home;
};
HomePanelState& HomePanel();

#pragma once

#include <cstdint>

#include "base/host_context.h"
#include "platform/event.h"
#include "platform/ui/messages.h"

class CRemitdeskmaindlg;

// Messages of the payout plug-in (numbers as its windows send them).
inline constexpr std::uint32_t WM_REMIT_FILLPICKERS = 0x6DC;     // start-up thread -> main window
inline constexpr std::uint32_t WM_REMIT_ADDRESSREPORT = 0x1352;  // card dialog -> main window (wParam 1002)
inline constexpr std::uint32_t WM_REMIT_NOTICE = 0x1351;         // -> host main window, wParam 564343
inline constexpr std::uint32_t WM_REMIT_COLUMNS = 0x7E51;        // column chooser -> its page
inline constexpr std::uint64_t kTerminalNotice = 564343;

// What every window of the plug-in reads: set by the exports on the host's thread.
struct RemitState {
    HostContext* ctx = nullptr;           // the first ShowForm's record
    std::uint64_t hostMain = 0;           // Setmainhwnd
    platform::Event* terminal = nullptr;  // SetParamHandle
    std::uint64_t mainWindow = 0;         // the payout main window's handle
};
RemitState& Remit();

// The module's program directory: the host record's, with its separator.
std::string RemitProgramDir();

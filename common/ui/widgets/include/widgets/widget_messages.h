#pragma once

#include <cstdint>

// Messages between the tab, list and header controls and their owners.
constexpr std::uint32_t WM_TAB_SELECT = 0x60B;          // tab button -> strip; lParam tab id
constexpr std::uint32_t WM_TAB_CHANGED = 0x60C;         // strip -> owner; wParam previous (-1 none), lParam new
constexpr std::uint32_t WM_LIST_HEADERLAYOUT = 0x1167;  // header -> list after each layout
constexpr std::uint32_t WM_LIST_CHECKALL = 0x1168;      // header -> notify window; wParam 1000, lParam 0 or 1

// Notifications of the list, the cell editor and the calendar, sent as
// WM_NOTIFY with the sender's control id in wParam and the code in lParam.
constexpr std::uint32_t WM_NOTIFY = 0x004E;
constexpr std::int64_t LVN_ENDLABELEDIT = -106;  // the text edited travels in Message::text
constexpr std::int64_t NM_CLICK = -2;
constexpr std::int64_t NM_DBLCLK = -3;
constexpr std::int64_t MCN_SELECT = -746;  // a date was chosen in a month calendar

#pragma once
// The members of the control's trade state that the host link reads and
// writes, kept in one record so the host link is tested before the control
// exists; the control embeds it.

#include <atomic>
#include <cstdint>
#include <functional>

#include "codec/conversions.h"

namespace txncore {
class CLocalParamDb;
}

namespace brisko {

// The terminal's MAC command (plain mode 0, full-encryption mode 1): computes the
// MAC of the data and leaves it in MacText as hex; 1 when it did. The terminal
// link fills this in; until then a test stands in.
using MacCommand = std::function<int(int mode, const std::uint8_t* data, int len)>;

struct TradeState {
    txncore::CLocalParamDb* store = nullptr;  // brisko.sqlite, opened by the worker

    // Order and terminal data the messages carry.
    codec::WideString ManualCardNo;
    std::int64_t Amount = 0;  // fen
    codec::WideString TerminalNo;
    char Track2Data[128] = {};  // two length digits, then the track
    char Track3Data[256] = {};  // three length digits, then the track
    char MacText[64] = {};      // the terminal's last MAC, hex
    char BatchNo[10] = {};
    int PosMode = 0;

    // Set by the browser's thread to stop the trade; the reply wait watches it.
    std::atomic<int> m_exit{0};

    MacCommand macCommand;
};

}  // namespace brisko

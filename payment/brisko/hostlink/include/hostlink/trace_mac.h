#pragma once
// The six-digit trace number that survives restarts, and the four forms of MAC
// input handed to the terminal's MAC command.

#include <cstddef>
#include <cstdint>

#include "hostlink/trade_state.h"

namespace brisko {

// Writes this request's number as six digits (no terminator) and stores the
// next: the first is 000000, after 999999 comes 000001.
void NextTraceNumber(TradeState& t, char* out);

// Each writes the MAC's bytes into out (cap bytes) and returns 1; 0 when the
// track-2 length digits are bad, the input cannot be built, the MAC command
// fails or its MAC is not hex. mode 0 plain, 1 full-encryption; other values
// send nothing.
int check_MAC_data(TradeState& t, std::uint8_t* out, std::size_t cap, int mode);
int check_MAC_data_noCard(TradeState& t, std::uint8_t* out, std::size_t cap, int mode);
int check_MAC_data_noCard_changepassworld(TradeState& t, std::uint8_t* out, std::size_t cap, int mode);
int check_MAC_data_noFLD4(TradeState& t, std::uint8_t* out, std::size_t cap, int mode);

}  // namespace brisko

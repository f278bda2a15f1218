#pragma once

// The MAC the simulated terminal computes for the card commands, and that the
// simulated front end computes over its replies: one routine for both, so the
// two peers agree as the real terminal and front end do. Test keys only.

#include <cstdint>
#include <vector>

namespace sim {

// The MAC key inside a stored working-key block (bytes 12-19); the fixed test
// key when the block is shorter.
std::vector<std::uint8_t> terminalMacKey(const std::vector<std::uint8_t>& keyBlock);
// Single-DES CBC-MAC from a zero start over the data filled with zero bytes to
// whole blocks (ANSI X9.9): the last block.
std::vector<std::uint8_t> x99Mac(const std::vector<std::uint8_t>& key8, const std::vector<std::uint8_t>& data);

}  // namespace sim

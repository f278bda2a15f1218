/*
 * Carries the test card as plain strings, without any simulator header.
 */
#pragma once

#include <string>

struct TerminalCard {
    std::string track1, track2, track3, pin;
};
TerminalCard terminalCard();

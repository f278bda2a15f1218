// The terminal simulator's test card, apart from the front end's headers: both
// simulators name a class Script.
#include "terminal_card.h"

#include "sim/terminal_sim.h"

TerminalCard terminalCard() {
    const sim::TestCard card;
    return {card.track1, card.track2, card.track3, card.pin};
}

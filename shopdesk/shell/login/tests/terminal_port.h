#pragma once

#include <memory>
#include <string>

// A simulated Landi terminal on a pseudo-terminal, kept apart from the
// front-end simulator's header (both simulators name a type Script).
struct TerminalPort {
    std::shared_ptr<void> sim;
    std::string devicePath;
};
TerminalPort StartLandiTerminal();

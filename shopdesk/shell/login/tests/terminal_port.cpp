#include "terminal_port.h"

#include "sim/terminal_sim.h"

TerminalPort StartLandiTerminal() {
    auto sim = std::make_shared<sim::TerminalSim>(sim::Protocol::Landi);
    TerminalPort port;
    port.devicePath = sim->devicePath();
    port.sim = sim;
    return port;
}

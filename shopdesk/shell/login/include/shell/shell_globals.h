#pragma once

#include <atomic>

namespace platform {
class Module;
class Event;
}  // namespace platform

// Process-wide state of the main program that the sign-in reads or writes.
// Start-up sets the two handles once, before the start window is made, and
// keeps the objects for the rest of the run.
extern platform::Module* g_hTxnCore;       // the loaded txncore.so; null: no payment core
extern platform::Event* g_hTerminalEvent;  // held (reset) while the host talks to the terminal
extern std::atomic<int> g_nPosLevel;       // 0 old transactions only, 1 new ones, 2 no terminal
extern std::atomic<int> g_bAutoRun;        // the "开机自动登录" state
extern std::atomic<int> g_nIpLimit;        // IsLimit of the last 7019 answer

#include "shell/shell_globals.h"

platform::Module* g_hTxnCore = nullptr;
platform::Event* g_hTerminalEvent = nullptr;
std::atomic<int> g_nPosLevel{0};
std::atomic<int> g_bAutoRun{0};
std::atomic<int> g_nIpLimit{0};

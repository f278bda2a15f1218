#pragma once

// The terminal check before the first login: with the terminal event reset,
// the payment core's checkPosBusiness sets g_nPosLevel; then its keep-alive
// listener starts (StartLitAliv) and the event is set again. Missing exports
// are log lines.
void CheckTerminal();

#pragma once

// How the card exports start: the pre-flight check, the system-parameter text
// and the connection of the PIN pad through padlink.

#include <string>

namespace txncore {

struct TxnOrderRecord;
struct SaleContext;
struct TermIdentityEx;

// Logs the machine's state, purges log rows older than 30 days, works out
// whether today's sign-in is due ("SignInDate", "SignInSymbol") and reads the
// terminal and customer-display ports. 0.
int PreflightCheck();

// What the last pre-flight check read.
struct PreflightState {
    int comPort = 0;       // "ComPort"
    int cdComPort = 0;     // "CDComPort"
    int today = 0;         // TodayNumber()
    int signInSymbol = 0;  // "SignInSymbol": 1 a sign-in is due
};
PreflightState LastPreflight();

// Splits the '|'-closed system-parameter text into the order record. 1
// accepted, 0 rejected (the members stay as far as they were set).
int ParseSysParams(const char16_t* text, TxnOrderRecord& order);

// Connects the PIN pad: 1 connected (identity filled, port left open); -1 no
// terminal ("T02 没有找到机具" in the context's ErrorText); -10 no findcomport.
int ConnectTerminal(const TxnOrderRecord* order, TermIdentityEx* identity, SaleContext* context);
// The pass-through terminal: 1; 99 only one of the older kind; -1 none; -10 no
// findcomport_posp; -11 no findcomport either.
int ConnectIcTerminal(TermIdentityEx* identity);

// The network check: one heartbeat to the front end. 1 answered; -2 posting
// failed; -3 not JSON; -4 "Trantype" not "20001"; -5 "TranData" not "00".
int CheckNetOnce();

}  // namespace txncore

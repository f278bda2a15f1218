#pragma once

#include "prepaid/host.h"

namespace txncore::prepaid {

// The prepaid road's host inside txncore.so: the card road's host, the bound
// terminal link and the caller's prompt window. Stateless.
PrepaidHost& CorePrepaidHost();

// The terminal store holds the working keys (as hexadecimal rows that padlink
// and the cashier control read): owner-only, whoever created it.
void ProtectTerminalStore();

}  // namespace txncore::prepaid

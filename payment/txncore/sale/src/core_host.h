#pragma once

#include "sale/host.h"

namespace txncore::sale {

// The card road's host inside txncore.so: the core's bound terminal link,
// posting, stores, windows and error state. Stateless, so the notification
// threads may use it until the library is unloaded.
SaleHost& CoreHost();

}  // namespace txncore::sale

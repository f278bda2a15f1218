#pragma once

#include "passthrough/host.h"

namespace txncore::posp {

// The pass-through road's host inside txncore.so: the card road's host, the
// bound terminal link and the core's terminal connection and error state.
PospHost& CorePospHost();

}  // namespace txncore::posp

#pragma once

// The library's transaction objects as the outside-cashier flows see them.

#include "outside/flows.h"

namespace txncore::outside {

ObjectStore& CoreObjects();
// The text twins' result buffer (512 bytes), valid until the next text twin.
const char* TextResult(const std::string& text);

}  // namespace txncore::outside

#pragma once

namespace sim::stub {

// Beside the stand-in checkoutslip.so.
inline constexpr const char* kSlipScriptFile = "checkoutslip_stub.txt";
inline constexpr const char* kSlipCallsFile = "checkoutslip_calls.txt";

}  // namespace sim::stub

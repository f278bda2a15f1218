// Reads arbitrary bytes as a page's message to the bridge; every input is
// either a request of checked members or a refusal, never a throw or a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/bridge_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const briskohost::Request r = briskohost::ParseRequest(std::string(reinterpret_cast<const char*>(data), size));
    if (const auto* call = std::get_if<briskohost::CallRequest>(&r))
        if (call->args.size() > briskohost::kCallArgsMax) __builtin_trap();
    return 0;
}

// The reply body of the terminal-management server, as it comes off the wire.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tms_query.h"
#include "txncore/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    txncore::TmsQueryRecord r;
    std::string code;
    (void)txncore::ParseTmsReply(std::string(reinterpret_cast<const char*>(data), size), r, &code);
    return 0;
}

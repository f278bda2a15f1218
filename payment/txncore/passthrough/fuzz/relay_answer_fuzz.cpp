// The relay answer comes from the network: any bytes must give a code, never
// a read outside them, and an accepted answer's parts must lie inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "passthrough/relay_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string packet(reinterpret_cast<const char*>(data), size);
    txncore::posp::RelayAnswer out;
    const int r = txncore::posp::ReadRelayAnswer(packet, "898440153990001", "12345678", "B2&2", out);
    if (r == 0) {
        const std::size_t parts =
            out.title.size() + out.body.size() + out.sign.size() + out.footer.size() + out.terminalData.size();
        if (parts > size) std::abort();
    } else if (r != -7 && r != -11 && r != -12 && r != -13) {
        std::abort();
    }
    return 0;
}

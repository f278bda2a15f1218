// The reply check and field reader of the QR inner packet on any decoded reply.
#include <cstddef>
#include <cstdint>
#include <string>

#include "qrpacket/fixed_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    for (const char* type : {"000110", "000210", "000310", "000510"}) {
        FixedPacketData p([](const std::string&, const std::string&) {});
        p.SetPacket(reply);
        if (p.CheckQrReplyPacket(reply.size() > 8 ? reply.substr(4, 4) : "1000", type) != 0) continue;
        std::string field;
        int length = 0;
        for (int i = 0; i < 20; ++i) (void)p.NextField(field, length);
        (void)ReplySignatureMatches(p.packet(), "000");
    }
    std::string decoded;
    (void)DecodeReplyText(reply, decoded);
    return 0;
}

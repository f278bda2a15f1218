// The kiosk's sign-in and sale reply checks over any decoded bytes: the first
// byte chooses the reply, the rest is its packet.
#include <cstdint>
#include <cstring>
#include <string>

#include "outside/kiosk.h"

using namespace txncore;
using namespace txncore::outside;

namespace {

short FakeMac(const unsigned char*, const unsigned char* data, int length, unsigned char* mac) {
    std::memset(mac, 0, 8);
    for (int i = 0; i < length; ++i) mac[i % 8] ^= data[i];
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string p(reinterpret_cast<const char*>(data + 1), size - 1);
    SaleContext ctx;
    if (data[0] & 1) {
        KioskKits kits;
        kits.ESAM_CalcMAC = FakeMac;
        KioskWorkKeys keys;
        std::string shown;
        (void)CheckKioskSignInReply(kits, keys, p, ctx, shown);
    } else {
        const KioskMacFn mac = [](const std::string& bytes) {
            std::string m(8, '\0');
            for (std::size_t i = 0; i < bytes.size(); ++i) m[i % 8] = static_cast<char>(m[i % 8] ^ bytes[i]);
            return m;
        };
        (void)CheckKioskSaleReply(p, "20261227000000000001", "000000002500", mac, platform::CalendarTime{}, ctx);
    }
    return 0;
}

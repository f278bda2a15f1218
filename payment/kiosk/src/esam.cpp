// ESAM.so: the kiosk's secure module over its serial line. The module keeps
// its master key; the kit passes it working keys only as the front end sent
// them (enciphered), and gets back PIN blocks and MACs.

#include <cstring>
#include <mutex>

#include "kiosk/device_link.h"
#include "kiosk/kits.h"

using namespace kiosk;

namespace {

DeviceLink& Link() {
    static auto* link = new DeviceLink;
    return *link;
}

std::mutex gEntryLock;
bool gEntryRunning = false;  // a PIN entry was started and has not ended

constexpr auto kProbeWait = std::chrono::milliseconds(300);
constexpr auto kCommandWait = std::chrono::milliseconds(2000);
// How long one ESAM_GetPIN call waits for a key before it answers "nothing yet".
constexpr auto kKeyWait = std::chrono::milliseconds(50);

struct Unloaded {
    ~Unloaded() { Link().close(); }
} gUnloaded;

}  // namespace

KIOSK_API short ESAM_Open(const char* devicePath, int baud) {
    const int com = ComNumberOf(devicePath);
    if (com == 0 || !Link().open(com, baud)) return kNoDevice;
    const auto r = Link().request(kModuleProbe, {}, kProbeWait);
    if (!r || r->data[0] != 0) {
        Link().close();
        return kNoDevice;
    }
    std::lock_guard<std::mutex> g(gEntryLock);
    gEntryRunning = false;
    return 0;
}

KIOSK_API void ESAM_Close() {
    Link().close();
    std::lock_guard<std::mutex> g(gEntryLock);
    gEntryRunning = false;
}

KIOSK_API short ESAM_GetPIN(const unsigned char* key16, const unsigned char* account16, int pinLength,
                            unsigned char* lastKey, unsigned char* pinBlock8) {
    if (!key16 || !account16 || !lastKey || !pinBlock8 || pinLength < 4 || pinLength > 12) return kPinNoKey;
    std::lock_guard<std::mutex> g(gEntryLock);
    if (!gEntryRunning) {
        Bytes start(key16, key16 + 16);
        start.insert(start.end(), account16, account16 + 16);
        start.push_back(static_cast<std::uint8_t>(pinLength));
        Link().dropEvents();
        const auto r = Link().request(kModulePin, start, kCommandWait);
        explicit_bzero(start.data(), start.size());
        if (!r) return kPinNoKey;
        if (r->data[0] != 0) return r->data[0] == kPinBusy ? kPinBusy : kPinNoKey;
        gEntryRunning = true;
    }
    const auto e = Link().nextEvent(kKeyWait);
    if (!e) return kPinNothingYet;
    if (e->data.size() < 2) return kPinNothingYet;
    const short result = e->data[0];
    *lastKey = e->data[1];
    if (result == kPinConfirmed) {
        gEntryRunning = false;
        if (e->data.size() < 10) return kPinNoKey;
        std::memcpy(pinBlock8, e->data.data() + 2, 8);
        return kPinConfirmed;
    }
    if (result != kPinKeyPressed) gEntryRunning = false;
    return result;
}

KIOSK_API short ESAM_CalcMAC(const unsigned char* key16, const unsigned char* data, int length,
                             unsigned char* mac8) {
    if (!key16 || !data || !mac8 || length <= 0 || length > 2000) return kRefused;
    Bytes req(key16, key16 + 16);
    req.insert(req.end(), data, data + length);
    const auto r = Link().request(kModuleMac, req, kCommandWait);
    explicit_bzero(req.data(), req.size());
    if (!r) return kNoDevice;
    if (r->data[0] != 0 || r->data.size() < 9) return kRefused;
    std::memcpy(mac8, r->data.data() + 1, 8);
    return 0;
}

// Bound by the payment core and never called by it: this module does not serve them.
KIOSK_API short ESAM_Decrypt(const unsigned char*, const unsigned char*, int, unsigned char*) {
    return kNotOffered;
}
KIOSK_API short ESAM_SetWorkMode(int) {
    return kNotOffered;
}
KIOSK_API short ESAM_SetKeyLen(int) {
    return kNotOffered;
}
KIOSK_API short ESAM_DownloadSectKey(int, const unsigned char*, int) {
    return kNotOffered;
}

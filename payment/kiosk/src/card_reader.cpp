// CardReader.so: the kiosk's card reader over its serial line.

#include <cstring>

#include "kiosk/device_link.h"
#include "kiosk/kits.h"

using namespace kiosk;

namespace {

DeviceLink& Link() {
    static auto* link = new DeviceLink;  // closed by Card_Close or when the kit is unloaded
    return *link;
}

constexpr auto kProbeWait = std::chrono::milliseconds(300);
constexpr auto kCommandWait = std::chrono::milliseconds(1000);
// The reader holds a read up to 100 ms for a card before it answers.
constexpr auto kReadWait = std::chrono::milliseconds(600);

// Copies one track (its length byte, then the text) into a 256-byte buffer.
bool TakeTrack(const Bytes& d, std::size_t& at, char* out) {
    if (at >= d.size()) return false;
    const std::size_t n = d[at++];
    if (at + n > d.size()) return false;
    std::memset(out, 0, 256);
    std::memcpy(out, d.data() + at, n);  // n < 256 by its length byte
    at += n;
    return true;
}

struct Unloaded {
    ~Unloaded() { Link().close(); }
} gUnloaded;

}  // namespace

KIOSK_API short Card_Init(const char* devicePath, int baud, int) {
    const int com = ComNumberOf(devicePath);
    if (com == 0 || !Link().open(com, baud)) return kNoDevice;
    const auto r = Link().request(kReaderProbe, {}, kProbeWait);
    if (!r || r->data[0] != 0) {
        Link().close();
        return kNoDevice;
    }
    return 0;
}

KIOSK_API void Card_Close() {
    Link().close();
}

KIOSK_API short Card_GetStatus(int argument) {
    const auto u = static_cast<std::uint32_t>(argument);
    const Bytes arg{std::uint8_t(u >> 24), std::uint8_t(u >> 16), std::uint8_t(u >> 8), std::uint8_t(u)};
    const auto r = Link().request(kReaderStatus, arg, kCommandWait);
    if (!r || r->data[0] != 0 || r->data.size() < 3) return -1;
    return static_cast<short>((r->data[1] << 8) | r->data[2]);
}

KIOSK_API short Card_InsertMSCard(char* track1, char* track2, char* track3) {
    if (!track1 || !track2 || !track3) return kRefused;
    const auto r = Link().request(kReaderRead, {}, kReadWait);
    if (!r) return kNoDevice;
    if (r->data[0] == 1) return kNoCard;
    if (r->data[0] != 0) return kRefused;
    std::size_t at = 1;
    if (!TakeTrack(r->data, at, track1) || !TakeTrack(r->data, at, track2) || !TakeTrack(r->data, at, track3))
        return kRefused;
    return 0;
}

KIOSK_API short Card_Eject() {
    const auto r = Link().request(kReaderEject, {}, kCommandWait);
    if (!r) return kNoDevice;
    return r->data[0] == 0 ? 0 : kRefused;
}

KIOSK_API void Card_CancelCommand() {
    (void)Link().request(kReaderCancel, {}, kCommandWait);
}

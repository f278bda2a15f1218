#include "platform/network.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <memory>

namespace platform {
namespace {

struct IfAddrsFree {
    void operator()(ifaddrs* a) const { freeifaddrs(a); }
};

std::unique_ptr<ifaddrs, IfAddrsFree> Interfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return nullptr;
    return std::unique_ptr<ifaddrs, IfAddrsFree>(list);
}

}  // namespace

bool NetworkConnected() {
    auto list = Interfaces();
    for (ifaddrs* a = list.get(); a; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) return true;
    }
    return false;
}

std::optional<std::array<std::uint8_t, 6>> FirstAdapterAddress() {
    auto list = Interfaces();
    std::optional<std::array<std::uint8_t, 6>> best;
    int bestIndex = 0;
    for (ifaddrs* a = list.get(); a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK)) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (ll->sll_halen != 6) continue;
        std::array<std::uint8_t, 6> mac{};
        bool zero = true;
        for (int i = 0; i < 6; ++i) {
            mac[std::size_t(i)] = ll->sll_addr[i];
            zero = zero && mac[std::size_t(i)] == 0;
        }
        if (zero) continue;
        if (!best || ll->sll_ifindex < bestIndex) {
            best = mac;
            bestIndex = ll->sll_ifindex;
        }
    }
    return best;
}

}  // namespace platform

#include "platform/loopback_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

constexpr const char* kHead =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

std::string Row(const char* local, const char* remote, int uid) {
    return std::string("   7: ") + local + " " + remote + " 07 00000000:00000000 00:00000000 00000000 " +
           std::to_string(uid) + " 0 4242 2 0000000000000000 0\n";
}

sockaddr_storage From(const char* address, std::uint16_t port) {
    sockaddr_storage s{};
    auto& a = reinterpret_cast<sockaddr_in&>(s);
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    return s;
}

// 127.0.0.1:4000 sent a datagram: whose socket was it?
TEST(DatagramSenderOwner, IsTheOneAccountBoundToTheSendersPort) {
    constexpr const char* kAny4 = "00000000:0000";
    constexpr const char* kAny6 = "00000000000000000000000000000000:0000";
    const struct {
        const char* name;
        bool six;
        std::string rows;
        std::optional<uid_t> owner;
    } cases[] = {
        {"exact", false, Row("0100007F:0FA0", kAny4, 1000) + Row("0100007F:0FA1", kAny4, 0), 1000u},
        {"any address", false, Row("00000000:0FA0", kAny4, 1000), 1000u},
        {"connected", false, Row("0100007F:0FA0", "0100007F:1A7C", 1000), 1000u},
        {"other address", false, Row("0200007F:0FA0", kAny4, 1000), std::nullopt},
        {"gone", false, Row("0100007F:0FA1", kAny4, 1000), std::nullopt},
        {"shared by two accounts", false,
         Row("0100007F:0FA0", kAny4, 1000) + Row("00000000:0FA0", kAny4, 65534), std::nullopt},
        {"mapped", true, Row("0000000000000000FFFF00000100007F:0FA0", kAny6, 1000), 1000u},
        {"any v6", true, Row("00000000000000000000000000000000:0FA0", kAny6, 1000), 1000u},
        {"v6 loopback", true, Row("00000000000000000000000001000000:0FA0", kAny6, 1000), std::nullopt},
        {"garbage", false, "x y z\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream table(kHead + c.rows);
        EXPECT_EQ(platform::DatagramSenderOwnerIn(table, c.six, From("127.0.0.1", 4000)), c.owner);
    }
}

}  // namespace

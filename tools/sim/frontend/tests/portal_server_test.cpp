#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "sim/portal_server.h"

using namespace std::chrono_literals;

namespace {

int ConnectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

std::string ReadAll(int fd) {
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    return got;
}

// A client descheduled between its connect and its request (a loaded machine,
// a browser's preconnected socket) still gets its page.
TEST(PortalServer, ARequestSentWellAfterTheConnectIsAnswered) {
    sim::PortalServer portal;
    portal.page("late.html", "<p>late</p>");
    const int fd = ConnectTo(portal.port());
    ASSERT_GE(fd, 0);
    std::this_thread::sleep_for(300ms);
    const std::string request = "GET /late.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    const std::string reply = ReadAll(fd);
    close(fd);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_NE(reply.find("<p>late</p>"), std::string::npos) << reply;
    EXPECT_EQ(portal.countOf("late.html"), 1u);
}

// A connection that never sends a request is ended by the stop, not waited for.
TEST(PortalServer, AnIdleConnectionDoesNotHoldTheStop) {
    auto portal = std::make_unique<sim::PortalServer>();
    const int idle = ConnectTo(portal->port());
    ASSERT_GE(idle, 0);
    std::this_thread::sleep_for(50ms);  // accepted and waited on by a worker
    const auto start = std::chrono::steady_clock::now();
    portal.reset();
    // The library's own wait for a request is 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_EQ(ReadAll(idle), "");
    close(idle);
}

}  // namespace

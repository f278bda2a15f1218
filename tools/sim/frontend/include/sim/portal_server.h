#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The sign-on key the simulated portal shares with the client (32 hexadecimal
// digits: K1 then K2); the product ships the same value as its setting's default.
inline constexpr const char* kSignOnTestKey = "3B9E6C1F5A08D27E4C6B1A93F0E5D82C";

struct PortalRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // the raw query text
    std::string body;
    std::string opened;  // a userCheck body deciphered (up to the 0xD0 fill)
};

// The service provider's web host on the loopback: pages by path (the
// online-service page, help and guide pages), and the portal's
// "userCheck.action", which deciphers the reqStr body and answers
// {"respCode":..,"ticket":..}. Every request is recorded.
class PortalServer {
public:
    explicit PortalServer(std::string signOnKeyHex = kSignOnTestKey);
    ~PortalServer();
    PortalServer(const PortalServer&) = delete;
    PortalServer& operator=(const PortalServer&) = delete;

    // "http://127.0.0.1:<port>/", the portal base address as clients keep it.
    std::string baseUrl() const;
    int port() const { return port_; }

    // A page served at the path ("public/callcenter_kf.jsp"), bytes as given.
    void page(const std::string& path, std::string body, std::string contentType = "text/html; charset=GBK");
    // The answer of later user checks: respCode and ticket; a raw body when
    // `raw` is set (not JSON); an empty answer closes without a reply.
    void userCheck(std::string respCode, std::string ticket = {});
    void userCheckRaw(std::string body);

    std::vector<PortalRequest> requests() const;
    // Requests of that path so far; waits until there are at least n.
    std::size_t countOf(const std::string& path) const;
    bool waitFor(const std::string& path, std::size_t n, std::chrono::milliseconds timeout) const;

    class Impl;

private:
    std::string keyHex_;
    int port_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim

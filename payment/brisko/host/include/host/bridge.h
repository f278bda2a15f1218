#pragma once
// briskohost: pages in the user's own browser reach the cashier control over
// a WebSocket on 127.0.0.1. One connection is one control, on its own thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/web_socket.h"

namespace briskohost {

inline constexpr std::uint16_t kDefaultPort = 17099;
inline constexpr const char* kSettingsFile = "briskohost.xml";

struct Settings {
    std::uint16_t port = kDefaultPort;
    // Exact origins ("http://shop.example:8080"); none: no page is served.
    std::vector<std::string> allowedOrigins;
};

// <dir>/briskohost.xml, keys "Port" and "AllowedOrigins" (separated by ',',
// ';' or blanks) in section "Info"; defaults for what is missing or bad.
Settings ReadSettings(const std::filesystem::path& dir);

using Log = std::function<void(const std::string&)>;

class Session;

class Bridge {
public:
    // webDir holds brisko.js and the demo page, served by plain GET.
    Bridge(Settings settings, std::filesystem::path webDir, Log log);
    ~Bridge();  // every control closed and destroyed, its thread joined
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    bool Start();
    std::uint16_t port() const { return server_ ? server_->port() : 0; }
    const std::string& error() const;

private:
    bool Allowed(const std::string& origin) const;
    bool Opened(platform::net::ConnectionId id, const std::string& origin);
    void Text(platform::net::ConnectionId id, const std::string& text);
    void Closed(platform::net::ConnectionId id);
    bool File(const std::string& path, std::string& body, std::string& type) const;

    Settings settings_;
    std::filesystem::path webDir_;
    Log log_;
    std::mutex m_;
    bool stopping_ = false;
    std::map<platform::net::ConnectionId, std::unique_ptr<Session>> sessions_;
    std::vector<std::unique_ptr<Session>> ended_;
    std::unique_ptr<platform::net::WebSocketServer> server_;
};

// The library of a class (a ProgID or a braced CLSID) from the registry's
// CLSID\{...}\InprocServer32; empty when not registered. clsid gets the CLSID.
std::string ResolveClass(const std::string& id, std::string& clsid);

}  // namespace briskohost

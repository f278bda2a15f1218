#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/export.h"

// WebSocket connections on the loopback interface. The server also answers a
// plain HTTP GET (a page's script). Handlers run on the layer's network thread,
// one at a time; sends and closes may come from any thread.
namespace platform::net {

using ConnectionId = std::uint64_t;

struct ServerHandlers {
    // A new connection with its Origin header and path; false closes it at once.
    std::function<bool(ConnectionId, const std::string& origin, const std::string& path)> opened;
    std::function<void(ConnectionId, const std::string& text)> text;
    std::function<void(ConnectionId)> closed;
    // A plain GET: true with the body and its content type, false for 404.
    std::function<bool(const std::string& path, std::string& body, std::string& type)> file;
    // Asked with a WebSocket request's Origin header before the socket opens;
    // false answers 403 and nothing opens. Unset: every origin.
    std::function<bool(const std::string& origin)> origin;
};

// What one peer may make the server hold.
struct ServerLimits {
    // A frame or message larger than this closes its connection with 1009.
    std::uint64_t maxMessageBytes = 256 * 1024;
    // Messages a peer does not read: past this many unsent bytes a text drops
    // the peer and a binary message (a picture) is skipped.
    std::int64_t maxUnsentBytes = 8 * 1024 * 1024;
    // WebSocket connections open or opening; more are answered 503.
    std::size_t maxConnections = 16;
    // A request head (or handshake) not complete by then is dropped.
    std::chrono::milliseconds headTimeout{5000};
    // Peers owned by another account of this machine are dropped at once.
    bool sameAccountOnly = true;
};

class PLATFORM_API WebSocketServer {
public:
    explicit WebSocketServer(ServerHandlers handlers, ServerLimits limits = {});
    ~WebSocketServer();  // closes every connection; no handler runs after it
    WebSocketServer(const WebSocketServer&) = delete;
    WebSocketServer& operator=(const WebSocketServer&) = delete;

    // Listens on 127.0.0.1 (0: a free port); false with error() when taken.
    bool Listen(std::uint16_t port);
    std::uint16_t port() const;
    const std::string& error() const;

    bool SendText(ConnectionId id, const std::string& text);
    bool SendBinary(ConnectionId id, const std::string& bytes);
    void Close(ConnectionId id);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// One client connection (a page's side, for tests and tools).
class PLATFORM_API WebSocketClient {
public:
    WebSocketClient();
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Opens ws://127.0.0.1:port/path sending the Origin header (none when empty).
    bool Connect(std::uint16_t port, const std::string& path, const std::string& origin,
                 std::chrono::milliseconds timeout);
    bool SendText(const std::string& text);
    // The next text message; false when none came in time.
    bool NextText(std::string& out, std::chrono::milliseconds timeout);
    std::size_t binaryCount() const;
    std::string lastBinary() const;
    // Whether the server closed the connection (or it never opened).
    bool closed() const;
    // The close code the connection ended with (0 while open).
    int closeCode() const;
    void Close();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// A plain GET of http://127.0.0.1:port/path: the status (0 when none) and body.
PLATFORM_API int HttpGet(std::uint16_t port, const std::string& path, std::string& body,
                         std::chrono::milliseconds timeout);

}  // namespace platform::net

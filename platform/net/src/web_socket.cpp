#include "platform/web_socket.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/loopback_owner.h"

namespace platform::net {

namespace {

// Every Qt object of this piece lives on one thread of its own, with the
// application object when the process has none yet.
class NetThread {
public:
    static NetThread& Get() {
        static NetThread t;
        return t;
    }
    void Post(std::function<void()> f) {
        QMetaObject::invokeMethod(context_, std::move(f), Qt::QueuedConnection);
    }
    void RunSync(const std::function<void()>& f) {
        if (std::this_thread::get_id() == id_) return f();
        std::promise<void> done;
        Post([&] {
            f();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    NetThread() {
        std::promise<void> ready;
        thread_ = std::thread([this, &ready] {
            static int argc = 1;
            static char name[] = "suite";
            static char* argv[] = {name, nullptr};
            QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
            QEventLoop loop;
            context_ = new QObject;
            loop_ = &loop;
            id_ = std::this_thread::get_id();
            ready.set_value();
            loop.exec();
            delete context_;
            delete app;
        });
        ready.get_future().wait();
    }
    ~NetThread() {
        QMetaObject::invokeMethod(context_, [this] { loop_->quit(); }, Qt::QueuedConnection);
        thread_.join();
    }

    std::thread thread_;
    std::thread::id id_;
    QObject* context_ = nullptr;
    QEventLoop* loop_ = nullptr;
};

constexpr int kMaxRequestHead = 8192;
constexpr std::size_t kHeadsPerConnection = 4;  // unfinished request heads held, per connection allowed

std::string LowerCopy(QByteArray b) { return b.toLower().toStdString(); }

}  // namespace

struct WebSocketServer::Impl {
    ServerHandlers handlers;
    ServerLimits limits;
    QTcpServer* tcp = nullptr;
    QWebSocketServer* ws = nullptr;
    std::map<ConnectionId, QWebSocket*> sockets;
    std::set<QTcpSocket*> heads;      // still sending their request head
    std::set<QTcpSocket*> upgraded;   // handed to the WebSocket side: opening or open
    ConnectionId next = 0;
    std::uint16_t port = 0;
    std::string error;

    static std::string Header(const QByteArray& head, const char* name) {
        for (const QByteArray& line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name)
                return line.mid(colon + 1).trimmed().toStdString();
        }
        return {};
    }

    static void Answer(QTcpSocket* s, const std::string& status, const std::string& type, const std::string& body) {
        const std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                                  "\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body;
        QObject::disconnect(s, &QTcpSocket::readyRead, nullptr, nullptr);
        s->write(reply.data(), static_cast<qint64>(reply.size()));
        s->disconnectFromHost();
    }

    void Accept(QTcpSocket* s) {
        QObject::connect(s, &QObject::destroyed, ws, [this, s] {
            heads.erase(s);
            upgraded.erase(s);
        });
        // Until handed over the socket is the server's child: gone when its peer goes.
        QObject::connect(s, &QTcpSocket::disconnected, s, [s] { s->deleteLater(); });
        // Another account's program is no page of this user's browser; and
        // heads that never end cannot pile up.
        if ((limits.sameAccountOnly && LoopbackPeerOwner(static_cast<int>(s->socketDescriptor())) != ::geteuid()) ||
            heads.size() >= kHeadsPerConnection * limits.maxConnections) {
            s->abort();
            s->deleteLater();
            return;
        }
        heads.insert(s);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Request(s); });
        QTimer::singleShot(limits.headTimeout, s, [this, s] {
            if (heads.count(s)) s->abort();
        });
    }

    void Request(QTcpSocket* s) {
        const QByteArray head = s->peek(kMaxRequestHead);
        const int end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head.size() >= kMaxRequestHead) s->abort();
            return;
        }
        heads.erase(s);
        const QByteArray lines = head.left(end);
        if (LowerCopy(lines).find("upgrade: websocket") != std::string::npos) {
            if (handlers.origin && !handlers.origin(Header(lines, "origin")))
                return Answer(s, "403 Forbidden", "text/plain", "");
            if (upgraded.size() >= limits.maxConnections)
                return Answer(s, "503 Service Unavailable", "text/plain", "");
            upgraded.insert(s);
            QObject::disconnect(s, nullptr, nullptr, nullptr);
            // The place is free once the connection ends, in its handshake or later.
            QObject::connect(s, &QObject::destroyed, ws, [this, s] { upgraded.erase(s); });
            QObject::connect(s, &QTcpSocket::disconnected, ws, [this, s] { upgraded.erase(s); });
            ws->handleConnection(s);
            return;
        }
        s->read(end + 4);
        const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
        std::string body, type;
        std::string status = "404 Not Found";
        if (line.size() >= 2 && line[0] == "GET") {
            const std::string path = QUrl(QString::fromLatin1(line[1])).path().toStdString();
            if (handlers.file && handlers.file(path, body, type)) status = "200 OK";
        }
        if (status[0] != '2') body.clear(), type = "text/plain";
        Answer(s, status, type, body);
    }

    void Opened() {
        while (QWebSocket* w = ws->nextPendingConnection()) {
            w->setMaxAllowedIncomingFrameSize(limits.maxMessageBytes);
            w->setMaxAllowedIncomingMessageSize(limits.maxMessageBytes);
            const ConnectionId id = ++next;
            const std::string origin = w->origin().toStdString();
            const std::string path = w->requestUrl().path().toStdString();
            if (handlers.opened && !handlers.opened(id, origin, path)) {
                w->close(QWebSocketProtocol::CloseCodePolicyViolated);
                w->deleteLater();
                continue;
            }
            sockets[id] = w;
            QObject::connect(w, &QWebSocket::textMessageReceived, w, [this, id](const QString& m) {
                if (handlers.text) handlers.text(id, m.toStdString());
            });
            QObject::connect(w, &QWebSocket::disconnected, w, [this, id, w] {
                if (sockets.erase(id) && handlers.closed) handlers.closed(id);
                w->deleteLater();
            });
        }
    }

    // The connection's socket for one more message of `bytes`, nothing when
    // the peer leaves too much unread: an answer then drops the peer, a
    // picture is skipped (the next one shows the same and more).
    QWebSocket* ForAnswer(ConnectionId id, std::size_t bytes, bool dropPeer) {
        const auto it = sockets.find(id);
        if (it == sockets.end()) return nullptr;
        if (it->second->bytesToWrite() + static_cast<std::int64_t>(bytes) > limits.maxUnsentBytes) {
            if (dropPeer) it->second->abort();
            return nullptr;
        }
        return it->second;
    }

    void Stop() {
        handlers = {};
        for (auto& s : sockets) {
            QObject::disconnect(s.second, nullptr, nullptr, nullptr);
            s.second->abort();
            delete s.second;
        }
        sockets.clear();
        delete ws;
        delete tcp;
        ws = nullptr;
        tcp = nullptr;
        heads.clear();
        upgraded.clear();
    }
};

WebSocketServer::WebSocketServer(ServerHandlers handlers, ServerLimits limits) : impl_(std::make_shared<Impl>()) {
    impl_->handlers = std::move(handlers);
    impl_->limits = limits;
}

WebSocketServer::~WebSocketServer() {
    NetThread::Get().RunSync([this] { impl_->Stop(); });
}

bool WebSocketServer::Listen(std::uint16_t port) {
    bool ok = false;
    NetThread::Get().RunSync([&] {
        Impl& d = *impl_;
        d.tcp = new QTcpServer;
        d.ws = new QWebSocketServer(QStringLiteral("suite"), QWebSocketServer::NonSecureMode);
        d.ws->setHandshakeTimeout(static_cast<int>(d.limits.headTimeout.count()));
        QObject::connect(d.ws, &QWebSocketServer::newConnection, d.ws, [&d] { d.Opened(); });
        QObject::connect(d.tcp, &QTcpServer::newConnection, d.tcp, [&d] {
            while (QTcpSocket* s = d.tcp->nextPendingConnection()) d.Accept(s);
        });
        ok = d.tcp->listen(QHostAddress::LocalHost, port);
        if (ok)
            d.port = d.tcp->serverPort();
        else
            d.error = d.tcp->errorString().toStdString();
    });
    return ok;
}

std::uint16_t WebSocketServer::port() const { return impl_->port; }
const std::string& WebSocketServer::error() const { return impl_->error; }

bool WebSocketServer::SendText(ConnectionId id, const std::string& text) {
    std::weak_ptr<Impl> w = impl_;
    NetThread::Get().Post([w, id, text] {
        if (auto d = w.lock())
            if (QWebSocket* s = d->ForAnswer(id, text.size(), true)) s->sendTextMessage(QString::fromStdString(text));
    });
    return true;
}

bool WebSocketServer::SendBinary(ConnectionId id, const std::string& bytes) {
    std::weak_ptr<Impl> w = impl_;
    NetThread::Get().Post([w, id, bytes] {
        if (auto d = w.lock())
            if (QWebSocket* s = d->ForAnswer(id, bytes.size(), false))
                s->sendBinaryMessage(QByteArray(bytes.data(), static_cast<int>(bytes.size())));
    });
    return true;
}

void WebSocketServer::Close(ConnectionId id) {
    std::weak_ptr<Impl> w = impl_;
    NetThread::Get().Post([w, id] {
        if (auto d = w.lock(); d && d->sockets.count(id)) d->sockets[id]->close();
    });
}

struct WebSocketClient::Impl {
    QWebSocket* sock = nullptr;
    mutable std::mutex m;
    std::condition_variable cv;
    std::deque<std::string> texts;
    std::size_t binaries = 0;
    std::string lastBinary;
    bool open = false;
    bool closed = false;
    int closeCode = 0;
};

WebSocketClient::WebSocketClient() : impl_(std::make_shared<Impl>()) {}

WebSocketClient::~WebSocketClient() {
    NetThread::Get().RunSync([this] {
        if (!impl_->sock) return;
        QObject::disconnect(impl_->sock, nullptr, nullptr, nullptr);
        impl_->sock->abort();
        delete impl_->sock;
        impl_->sock = nullptr;
    });
}

bool WebSocketClient::Connect(std::uint16_t port, const std::string& path, const std::string& origin,
                              std::chrono::milliseconds timeout) {
    Impl* d = impl_.get();
    NetThread::Get().RunSync([&] {
        d->sock = new QWebSocket(QString::fromStdString(origin));
        auto note = [d](auto f) {
            std::lock_guard<std::mutex> l(d->m);
            f();
            d->cv.notify_all();
        };
        QObject::connect(d->sock, &QWebSocket::connected, d->sock, [=] { note([d] { d->open = true; }); });
        QObject::connect(d->sock, &QWebSocket::disconnected, d->sock, [=] {
            const int code = d->sock->closeCode();
            note([d, code] {
                d->closed = true;
                d->closeCode = code;
            });
        });
        QObject::connect(d->sock, &QWebSocket::textMessageReceived, d->sock,
                         [=](const QString& t) { note([d, t] { d->texts.push_back(t.toStdString()); }); });
        QObject::connect(d->sock, &QWebSocket::binaryMessageReceived, d->sock, [=](const QByteArray& b) {
            note([d, b] {
                ++d->binaries;
                d->lastBinary = b.toStdString();
            });
        });
        d->sock->open(QUrl(QString::fromStdString("ws://127.0.0.1:" + std::to_string(port) + path)));
    });
    std::unique_lock<std::mutex> l(d->m);
    d->cv.wait_for(l, timeout, [d] { return d->open || d->closed; });
    return d->open && !d->closed;
}

bool WebSocketClient::SendText(const std::string& text) {
    bool ok = false;
    NetThread::Get().RunSync([&] {
        ok = impl_->sock && impl_->sock->sendTextMessage(QString::fromStdString(text)) > 0;
    });
    return ok;
}

bool WebSocketClient::NextText(std::string& out, std::chrono::milliseconds timeout) {
    Impl* d = impl_.get();
    std::unique_lock<std::mutex> l(d->m);
    if (!d->cv.wait_for(l, timeout, [d] { return !d->texts.empty(); })) return false;
    out = std::move(d->texts.front());
    d->texts.pop_front();
    return true;
}

std::size_t WebSocketClient::binaryCount() const {
    std::lock_guard<std::mutex> l(impl_->m);
    return impl_->binaries;
}

std::string WebSocketClient::lastBinary() const {
    std::lock_guard<std::mutex> l(impl_->m);
    return impl_->lastBinary;
}

bool WebSocketClient::closed() const {
    std::lock_guard<std::mutex> l(impl_->m);
    return impl_->closed || !impl_->open;
}

int WebSocketClient::closeCode() const {
    std::lock_guard<std::mutex> l(impl_->m);
    return impl_->closed ? impl_->closeCode : 0;
}

void WebSocketClient::Close() {
    NetThread::Get().RunSync([this] {
        if (impl_->sock) impl_->sock->close();
    });
}

int HttpGet(std::uint16_t port, const std::string& path, std::string& body, std::chrono::milliseconds timeout) {
    body.clear();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(req.size())) {
            const auto until = std::chrono::steady_clock::now() + timeout;
            char buf[4096];
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
                pollfd p{fd, POLLIN, 0};
                if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                reply.append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    ::close(fd);
    const std::size_t end = reply.find("\r\n\r\n");
    if (reply.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return 0;
    body = reply.substr(end + 4);
    return std::atoi(reply.c_str() + 9);
}

}  // namespace platform::net

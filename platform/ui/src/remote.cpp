// Messages between processes: each process with a UI listens on a local
// socket named after its process id; a handle's high half says which one.

#include <QSocketNotifier>

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal.h"
#include "platform/exit_process.h"
#include "platform/ui/app.h"

namespace platform::ui::detail {

namespace {

constexpr std::uint32_t kRequestMagic = 0x31495553;  // "SUI1"
constexpr std::uint32_t kReplyMagic = 0x52495553;    // "SUIR"
constexpr std::size_t kHeaderSize = 4 + 1 + 8 + 4 + 8 + 8 + 4;
constexpr std::size_t kReplySize = 4 + 1 + 8;
// Copy-data records are small (texts, a few records); anything larger is corrupt.
constexpr std::uint32_t kMaxPayload = 16u * 1024 * 1024;

void put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
std::uint64_t get(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    return v;
}

// A private folder for the sockets: made with mode 0700 and refused unless it
// is ours, so no other user can plant or reach a socket there.
std::string socketDir() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        base = std::string(xdg) + "/suite-ui";
    else
        base = "/tmp/suite-ui-" + std::to_string(::getuid());
    ::mkdir(base.c_str(), 0700);
    struct stat st {};
    if (::lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0)
        return {};
    return base;
}

std::string socketPath(std::uint32_t pid) {
    std::string dir = socketDir();
    if (dir.empty()) return {};
    return dir + "/" + std::to_string(pid) + ".sock";
}

// The peer's process id when it runs as the same user, else 0.
std::uint32_t peerOfSameUser(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return 0;
    return cred.uid == ::getuid() && cred.pid > 0 ? std::uint32_t(cred.pid) : 0;
}

std::string encodeReply(bool ok, LResult result) {
    std::string out;
    put(out, kReplyMagic, 4);
    out.push_back(ok ? 1 : 0);
    put(out, std::uint64_t(result), 8);
    return out;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += std::size_t(n);
    }
    return true;
}

bool readAll(int fd, unsigned char* out, std::size_t size, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t got = 0;
    while (got < size) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            wait = int(left.count());
        }
        pollfd pfd{fd, POLLIN, 0};
        int r = ::poll(&pfd, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return true;
}

// A request read whole, waiting for the UI thread; its connection takes the reply.
struct Request {
    int fd = -1;
    std::size_t payload = 0;  // counted in Incoming::held until served
    RemoteKind kind = RemoteKind::Post;
    Message m;
};

// Requests are read on a thread of their own, so a peer that connects and
// stalls holds no window; the UI thread only runs what arrived whole.
struct Incoming {
    std::mutex lock;
    std::deque<Request> ready;
    std::size_t held = 0;  // payload bytes being read or waiting in `ready`
    int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // readable while requests wait
};

Incoming& incoming() {
    static auto* i = new Incoming;  // used by the reader until the process ends
    return *i;
}

constexpr int kHeadWaitMs = 2000;     // from the connection to its request head
constexpr int kPayloadWaitMs = 5000;  // from the head to the whole request
constexpr std::size_t kMaxReading = 32;  // connections being read at once; more are closed
// While the UI thread is busy, whole requests wait for it, each with its
// connection open: past these bounds a request is refused (closed unanswered,
// the sender's call fails), so a flood takes neither every file the process
// may open (1024 by default) nor its memory. A sender waits for its answer, so
// honest peers have one request each under way.
constexpr std::size_t kMaxWaiting = 256;
constexpr std::size_t kMaxHeld = 4 * std::size_t(kMaxPayload);

void Release(std::size_t payload) {
    if (!payload) return;
    Incoming& in = incoming();
    std::lock_guard<std::mutex> l(in.lock);
    in.held -= payload;
}

// A connection being read.
struct Reading {
    int fd;
    std::uint32_t peer;
    std::string bytes;
    std::size_t want = kHeaderSize;
    std::chrono::steady_clock::time_point deadline;
    std::size_t payload = 0;  // counted in Incoming::held
};

// Adds what arrived; true when the request is whole (then moved to `ready`),
// false while more is to come; a bad or broken request sets `dead`.
bool readMore(Reading& r, bool& dead) {
    char buf[65536];
    const ssize_t n = ::recv(r.fd, buf, std::min(sizeof buf, r.want - r.bytes.size()), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    if (n <= 0) return dead = true, false;
    r.bytes.append(buf, std::size_t(n));
    if (r.bytes.size() < r.want) return false;
    const auto* head = reinterpret_cast<const unsigned char*>(r.bytes.data());
    if (r.want == kHeaderSize) {
        const std::uint32_t len = std::uint32_t(get(head + 33, 4));
        if (get(head, 4) != kRequestMagic || len > kMaxPayload) return dead = true, false;
        {
            Incoming& in = incoming();
            std::lock_guard<std::mutex> l(in.lock);
            if (in.ready.size() >= kMaxWaiting || in.held + len > kMaxHeld) return dead = true, false;
            in.held += len;
        }
        r.payload = len;
        r.want += len;
        r.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPayloadWaitMs);
        if (len) return false;
    }
    Request q;
    q.fd = r.fd;
    q.payload = r.payload;
    q.kind = RemoteKind(head[4]);
    q.m.hwnd = get(head + 5, 8);
    q.m.id = std::uint32_t(get(head + 13, 4));
    q.m.wParam = get(head + 17, 8);
    q.m.lParam = LParam(get(head + 25, 8));
    q.m.senderPid = r.peer;
    if (q.kind == RemoteKind::CopyData)
        q.m.data.assign(r.bytes.begin() + kHeaderSize, r.bytes.end());
    else
        q.m.text = r.bytes.substr(kHeaderSize);
    Incoming& in = incoming();
    {
        std::lock_guard<std::mutex> l(in.lock);
        if (in.ready.size() >= kMaxWaiting) {
            in.held -= r.payload;
            r.payload = 0;
            return dead = true, false;
        }
        in.ready.push_back(std::move(q));
    }
    const std::uint64_t one = 1;
    (void)!::write(in.wake, &one, sizeof one);
    return true;
}

// The reader: accepts, reads each request within its time, hands it over.
void readRequests(int listenFd) {
    std::vector<Reading> reading;
    for (;;) {
        std::vector<pollfd> fds{{listenFd, POLLIN, 0}};
        int wait = -1;
        const auto now = std::chrono::steady_clock::now();
        for (const auto& r : reading) {
            fds.push_back({r.fd, POLLIN, 0});
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(r.deadline - now).count();
            wait = wait < 0 ? int(std::max<long long>(left, 0)) : std::min(wait, int(std::max<long long>(left, 0)));
        }
        if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR) return;
        for (std::size_t i = reading.size(); i-- > 0;) {
            Reading& r = reading[i];
            bool dead = false, whole = false;
            if (fds[i + 1].revents) whole = readMore(r, dead);
            if (!whole && !dead && std::chrono::steady_clock::now() < r.deadline) continue;
            if (!whole) {
                Release(r.payload);
                ::close(r.fd);
            }
            reading.erase(reading.begin() + std::ptrdiff_t(i));
        }
        if (!(fds[0].revents & POLLIN)) continue;
        for (int fd; (fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            const std::uint32_t peer = peerOfSameUser(fd);
            if (peer == 0 || reading.size() >= kMaxReading) {
                ::close(fd);
                continue;
            }
            reading.push_back({fd, peer, {}, kHeaderSize,
                               std::chrono::steady_clock::now() + std::chrono::milliseconds(kHeadWaitMs)});
        }
    }
}

// In this process these carry pointers (a drawing surface, a rectangle, a
// placement); from another process such a value can only be forged.
bool carriesPointer(std::uint32_t id) {
    switch (id) {
        case WM_ERASEBKGND:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_WINDOWPOSCHANGING:
        case WM_SIZING:
            return true;
        default:
            return false;
    }
}

// On the UI thread: runs one request that arrived whole and answers it.
bool serveOne() {
    Incoming& in = incoming();
    Request q;
    {
        std::lock_guard<std::mutex> l(in.lock);
        if (in.ready.empty()) {
            std::uint64_t count = 0;
            (void)!::read(in.wake, &count, sizeof count);
            return false;
        }
        q = std::move(in.ready.front());
        in.ready.pop_front();
        in.held -= q.payload;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{q.fd};
    bool ok = true;
    LResult result = 0;
    const bool message =
        q.kind == RemoteKind::Post || q.kind == RemoteKind::Send || q.kind == RemoteKind::CopyData;
    if (message && carriesPointer(q.m.id)) {
        ok = false;  // refused, answered as for a window that is not there
    } else {
        switch (q.kind) {
            case RemoteKind::Post:
                result = PostLocal(std::move(q.m)) ? 1 : 0;
                break;
            case RemoteKind::Send:
            case RemoteKind::CopyData:
                ok = HandleExists(q.m.hwnd);
                result = ok ? SendLocal(std::move(q.m)) : 0;
                break;
            case RemoteKind::IsWindow:
                result = HandleExists(q.m.hwnd) ? 1 : 0;
                break;
            case RemoteKind::WindowOp:
                result = ServeWindowOp(q.m);
                break;
            default:
                return true;
        }
    }
    // The reply fits an empty socket: a peer that does not read it loses it.
    const std::string reply = encodeReply(ok, result);
    (void)::send(q.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return true;
}

void serveReady() {
    while (serveOne()) {
    }
}

bool g_serving = false;

}  // namespace

void removeOwnSocket() {
    std::string path = socketPath(std::uint32_t(::getpid()));
    if (!path.empty()) ::unlink(path.c_str());
}

void StartRemoteServer() {
    std::string path = socketPath(std::uint32_t(::getpid()));
    if (path.empty()) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    ::unlink(path.c_str());  // left by an earlier process of the same id
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return;
    }
    const int wake = incoming().wake;
    if (wake < 0) {
        ::close(fd);
        return;
    }
    g_serving = true;
    std::thread(readRequests, fd).detach();  // lives with the process
    // Lives with the application object, on the UI thread.
    auto* notifier = new QSocketNotifier(wake, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { serveReady(); });
    // The socket file goes with the process, so the folder does not fill up.
    std::atexit(removeOwnSocket);
    platform::AtProcessExit(removeOwnSocket);
}

std::vector<std::uint32_t> RemoteProcesses() {
    std::vector<std::uint32_t> pids;
    std::string dir = socketDir();
    if (dir.empty()) return pids;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return pids;
    const std::uint32_t self = std::uint32_t(::getpid());
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        auto dot = name.find(".sock");
        if (dot == std::string::npos || dot == 0 || dot + 5 != name.size()) continue;
        if (name.find_first_not_of("0123456789") != dot) continue;
        auto pid = std::uint32_t(std::strtoul(name.substr(0, dot).c_str(), nullptr, 10));
        if (pid != self) pids.push_back(pid);
    }
    ::closedir(d);
    return pids;
}

std::optional<LResult> SendRemote(RemoteKind kind, const Message& msg, int timeoutMs) {
    std::string path = socketPath(ProcessOfWindow(msg.hwnd));
    if (path.empty()) return std::nullopt;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return std::nullopt;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return std::nullopt;

    const std::string payload =
        kind == RemoteKind::CopyData ? std::string(msg.data.begin(), msg.data.end()) : msg.text;
    if (payload.size() > kMaxPayload) return std::nullopt;
    std::string frame;
    put(frame, kRequestMagic, 4);
    frame.push_back(char(kind));
    put(frame, msg.hwnd, 8);
    put(frame, msg.id, 4);
    put(frame, msg.wParam, 8);
    put(frame, std::uint64_t(msg.lParam), 8);
    put(frame, payload.size(), 4);
    frame += payload;
    if (!writeAll(fd, frame)) return std::nullopt;

    unsigned char reply[kReplySize];
    // A UI thread that waits keeps answering requests of other processes, so
    // two programs sending to each other at once do not wait for ever.
    if (IsUiThread() && g_serving) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {incoming().wake, POLLIN, 0}};
            int wait = 50;
            if (timeoutMs >= 0) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) return std::nullopt;
                wait = int(std::min<long long>(left.count(), 50));
            }
            int r = ::poll(fds, 2, wait);
            if (r < 0 && errno != EINTR) return std::nullopt;
            if (r > 0 && (fds[1].revents & POLLIN)) serveReady();
            if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) break;
        }
    }
    if (!readAll(fd, reply, sizeof reply, timeoutMs)) return std::nullopt;
    if (get(reply, 4) != kReplyMagic || reply[4] == 0) return std::nullopt;
    return LResult(get(reply + 5, 8));
}

}  // namespace platform::ui::detail

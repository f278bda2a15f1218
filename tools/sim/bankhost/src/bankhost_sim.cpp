#include "sim/bankhost_sim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace sim {
namespace {

std::string digits4(std::size_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04zu", v % 10000);
    return b;
}

int decimal(const std::string& s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n && i < s.size(); ++i) {
        if (s[i] == ' ') continue;
        if (s[i] < '0' || s[i] > '9') break;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// Reads exactly n bytes unless the peer goes or stop is set.
bool readAll(int fd, std::string& out, std::size_t n, const std::atomic<bool>& stop) {
    out.resize(n);
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (stop) return false;
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t r = recv(fd, &out[got], n - got, 0);
        if (r <= 0) return false;
        got += std::size_t(r);
    }
    return true;
}

void sendAll(int fd, const std::string& s) { (void)send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

int replyType(int type) {
    switch (type) {
    case 10: return 11;
    case 24: return 20;
    case 120: return 113;
    case 18:
    case 103: return 0;  // taken without an answer
    default: return type + 1;
    }
}

}  // namespace

std::string BankHostSim::Crypt3Des(const std::array<std::uint8_t, 16>& key, const std::string& in, bool encrypt) {
    std::string out(in.size() + 8, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    EVP_CipherInit_ex(ctx, EVP_des_ede_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(&out[0]), &n,
                     reinterpret_cast<const unsigned char*>(in.data()), int(in.size() / 8 * 8));
    EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(&out[n]), &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(std::size_t(n + m));
    return out;
}

BankHostSim::BankHostSim(const std::array<std::uint8_t, 16>& key, std::uint16_t port) : key_(key) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 8);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

BankHostSim::~BankHostSim() {
    stop_ = true;
    thread_.join();
    close(listen_);
}

void BankHostSim::script(int type, const BankHostScript& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[type] = s;
}

std::vector<BankHostRequest> BankHostSim::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void BankHostSim::serve() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const int conn = accept(listen_, nullptr, nullptr);
        if (conn < 0) continue;
        std::string prefix, body;
        while (readAll(conn, prefix, 4, stop_)) {
            const int n = decimal(prefix, 0, 4);
            if (!readAll(conn, body, std::size_t(n), stop_)) break;
            BankHostRequest r;
            if (body.size() >= 8 && body.compare(4, 4, std::string(4, '\xFF')) == 0) {
                const std::string plain = Crypt3Des(key_, body.substr(8), false);
                const int len = decimal(plain, 0, 4);
                if (len <= 0 || std::size_t(len) + 4 > plain.size()) continue;
                r.message = plain.substr(4, std::size_t(len));
                r.enciphered = true;
            } else {
                r.message = body;
            }
            if (r.message.size() < 65) continue;
            r.serial = r.message.substr(4, 24);
            r.type = decimal(r.message, 28, 4);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(r);
            }
            answer(conn, r);
        }
        close(conn);
    }
}

void BankHostSim::answer(int conn, const BankHostRequest& r) {
    BankHostScript s;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = scripts_.find(r.type); it != scripts_.end()) s = it->second;
    }
    const int type = s.replyType ? s.replyType : replyType(r.type);
    if (s.silent || type == 0) return;
    if (s.delay.count() > 0) std::this_thread::sleep_for(s.delay);
    auto frame = [&](const std::string& serial) {
        char t[16];
        std::snprintf(t, sizeof t, "%04d", type);
        std::string m = "0000" + serial + t + "20261227120000" + (s.code + "000").substr(0, 3) + "SIMULATED HOST  " + s.body;
        m.replace(0, 4, digits4(m.size()));
        if (!r.enciphered) return digits4(m.size()) + m;
        std::string p = digits4(m.size()) + m;
        p.resize((p.size() + 7) / 8 * 8, '\0');
        const std::string c = Crypt3Des(key_, p, true);
        const std::string e = digits4(c.size() + 8) + std::string(4, '\xFF') + c;
        return digits4(e.size()) + e;
    };
    if (s.otherSerial) sendAll(conn, frame(std::string(24, '9')));
    sendAll(conn, frame(r.serial));
}

}  // namespace sim

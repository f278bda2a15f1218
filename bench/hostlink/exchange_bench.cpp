// One enciphered text exchange with the simulated front end through the reply
// wait the builders use, beside the same frame's bytes sent to the same
// simulator through a bare socket, and the raw loopback round trip of a frame
// of the same size.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "hostlink/host_link.h"
#include "hostlink/ter_params.h"
#include "sim/bankhost_sim.h"
#include "txncore/local_param_db.h"

namespace {

const std::array<std::uint8_t, 16> kKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void EncipheredExchange(benchmark::State& state) {
    sim::BankHostSim host(kKey);
    const auto path = std::filesystem::temp_directory_path() / "hostlink_bench.sqlite";
    std::filesystem::remove(path);
    txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
    (void)db.Open(path.string());
    brisko::TradeState t;
    t.store = &db;
    brisko::WriteTerParam(&db, brisko::kHostEnvelopeKeyParam, "0102030405060708090A0B0C0D0E0F10");
    t.tcp = std::make_unique<brisko::CHostSocket>();
    if (!t.tcp->doconnect("127.0.0.1", host.port())) state.SkipWithError("no host");
    std::memset(t.RequestBlock, 'r', sizeof t.RequestBlock);
    std::memcpy(t.RequestBlock, "0200", 4);
    std::memcpy(t.RequestBlock + 28, "0019", 4);
    for (auto _ : state) {
        brisko::StampRequestSerial(t);
        if (brisko::sendtcpdata(t) <= 0) state.SkipWithError("send");
        if (brisko::WaitReply(t, std::chrono::seconds(3), [&t] { return brisko::DecryptHostReply(t); }) !=
            brisko::HostWait::Reply)
            state.SkipWithError("no reply");
    }
    (void)db.Close();
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + "-journal");
}
BENCHMARK(EncipheredExchange)->UseRealTime();

std::string fourDigits(std::size_t n) {
    char d[8];
    std::snprintf(d, sizeof d, "%04zu", n);
    return d;
}

// The same enciphered frame, made once, through a bare socket to the same
// simulator, its answer read whole: what the exchange costs without the control.
void RawFrameToTheSimulator(benchmark::State& state) {
    sim::BankHostSim host(kKey);
    char block[200];
    std::memset(block, 'r', sizeof block);
    std::memcpy(block, "0200", 4);
    std::memcpy(block + 4, "000000000000000000000001", 24);
    std::memcpy(block + 28, "0019", 4);
    std::string plain = "0200" + std::string(block, sizeof block);
    plain.resize((plain.size() + 7) / 8 * 8, '\0');
    const std::string cipher = sim::BankHostSim::Crypt3Des(kKey, plain, true);
    const std::string n = fourDigits(cipher.size() + 8);
    const std::string frame = n + n + std::string(4, '\xFF') + cipher;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(host.port());
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) state.SkipWithError("no host");
    char rep[2048];
    auto readAll = [s, &rep](std::size_t from, std::size_t n) {
        for (std::size_t got = from; got < from + n;) {
            const ssize_t r = recv(s, rep + got, from + n - got, 0);
            if (r <= 0) return false;
            got += std::size_t(r);
        }
        return true;
    };
    for (auto _ : state) {
        (void)send(s, frame.data(), frame.size(), MSG_NOSIGNAL);
        if (!readAll(0, 4)) state.SkipWithError("no answer");
        const std::size_t body = std::size_t(std::atoi(std::string(rep, 4).c_str()));
        if (body > sizeof rep - 4 || !readAll(4, body)) state.SkipWithError("no answer");
    }
    close(s);
}
BENCHMARK(RawFrameToTheSimulator)->UseRealTime();

// The log row every send writes, alone: one transaction of the shared store.
void SendLogRow(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "hostlink_bench_log.sqlite";
    std::filesystem::remove(path);
    txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
    (void)db.Open(path.string());
    for (auto _ : state) brisko::LogToStore(&db, "网络报文发送", "信息");
    (void)db.Close();
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + "-journal");
}
BENCHMARK(SendLogRow)->UseRealTime();

// The same sizes (212 bytes out, 97 back) through a bare echo-and-answer peer.
void RawLoopbackRoundTrip(benchmark::State& state) {
    const int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(l, 1);
    socklen_t n = sizeof a;
    getsockname(l, reinterpret_cast<sockaddr*>(&a), &n);
    std::thread peer([l] {
        const int c = accept(l, nullptr, nullptr);
        char buf[212], out[97] = {};
        for (;;) {
            std::size_t got = 0;
            while (got < sizeof buf) {
                const ssize_t r = recv(c, buf + got, sizeof buf - got, 0);
                if (r <= 0) {
                    close(c);
                    return;
                }
                got += std::size_t(r);
            }
            (void)send(c, out, sizeof out, MSG_NOSIGNAL);
        }
    });
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    char req[212] = {}, rep[97];
    for (auto _ : state) {
        (void)send(s, req, sizeof req, MSG_NOSIGNAL);
        std::size_t got = 0;
        while (got < sizeof rep) got += std::size_t(recv(s, rep + got, sizeof rep - got, 0));
    }
    close(s);
    peer.join();
    close(l);
}
BENCHMARK(RawLoopbackRoundTrip)->UseRealTime();

}  // namespace

// One enciphered text exchange with the simulated front end, beside the raw
// loopback round trip of a frame of the same size.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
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
        while (brisko::DecryptHostReply(t) == 0) {
        }
    }
    (void)db.Close();
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + "-journal");
}
BENCHMARK(EncipheredExchange)->UseRealTime();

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

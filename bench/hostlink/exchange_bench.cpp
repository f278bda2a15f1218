// One enciphered text exchange with the simulated front end through the reply
// wait the builders use, beside the same frame's bytes sent to the same
// simulator through a bare socket, and the raw loopback round trip of a frame
// of the same size. Run apart, the benches drift with the machine's load:
// ControlAndFloorAgainstTheBareFrame runs the exchange, the bare frame and the
// bare frame with the cipher in one loop and gives their ratios.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/pair.h"
#include "codec/conversions.h"
#include "crypto/des.h"
#include "hostlink/host_link.h"
#include "hostlink/ter_params.h"
#include "sim/bankhost_sim.h"
#include "txncore/local_param_db.h"

namespace {

const std::array<std::uint8_t, 16> kKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The control's side of an exchange: its store with the envelope key, a trade
// connected to the simulator and a request block of the recharge's size.
class ControlSide {
public:
    explicit ControlSide(std::uint16_t port, const char* file)
        : path_(std::filesystem::temp_directory_path() / file), db_(txncore::StoreForm::CashierControl) {
        std::filesystem::remove(path_);
        (void)db_.Open(path_.string());
        t_.store = &db_;
        brisko::WriteTerParam(&db_, brisko::kHostEnvelopeKeyParam, "0102030405060708090A0B0C0D0E0F10");
        t_.tcp = std::make_unique<brisko::CHostSocket>();
        ok_ = t_.tcp->doconnect("127.0.0.1", port);
        std::memset(t_.RequestBlock, 'r', sizeof t_.RequestBlock);
        std::memcpy(t_.RequestBlock, "0200", 4);
        std::memcpy(t_.RequestBlock + 28, "0019", 4);
    }
    ~ControlSide() {
        (void)db_.Close();
        std::filesystem::remove(path_);
        std::filesystem::remove(path_.string() + "-journal");
    }
    bool ok() const { return ok_; }
    // As the builders do: stamp, send, wait for the reply read into the fields.
    bool exchange() {
        brisko::StampRequestSerial(t_);
        if (brisko::sendtcpdata(t_) <= 0) return false;
        return brisko::WaitReply(t_, std::chrono::seconds(3),
                                 [this] { return brisko::DecryptHostReply(t_); }) == brisko::HostWait::Reply;
    }

private:
    std::filesystem::path path_;
    txncore::CLocalParamDb db_;
    brisko::TradeState t_;
    bool ok_ = false;
};

void EncipheredExchange(benchmark::State& state) {
    sim::BankHostSim host(kKey);
    ControlSide control(host.port(), "hostlink_bench.sqlite");
    if (!control.ok()) state.SkipWithError("no host");
    for (auto _ : state)
        if (!control.exchange()) {
            state.SkipWithError("no reply");
            break;
        }
}
BENCHMARK(EncipheredExchange)->UseRealTime();

std::string fourDigits(std::size_t n) {
    char d[8];
    std::snprintf(d, sizeof d, "%04zu", n);
    return d;
}

// A bare socket to the simulator that sends a frame and reads its answer whole.
class BareClient {
public:
    explicit BareClient(std::uint16_t port) : s_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ok_ = connect(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~BareClient() { close(s_); }
    bool ok() const { return ok_; }
    // The answer's length, 0 when none came whole.
    std::size_t exchange(const std::uint8_t* frame, std::size_t n) {
        (void)send(s_, frame, n, MSG_NOSIGNAL);
        if (!readAll(0, 4)) return 0;
        const std::size_t body = std::size_t(std::atoi(std::string(reinterpret_cast<char*>(rep), 4).c_str()));
        return body <= sizeof rep - 4 && readAll(4, body) ? body + 4 : 0;
    }
    std::uint8_t rep[2048];

private:
    bool readAll(std::size_t from, std::size_t n) {
        for (std::size_t got = from; got < from + n;) {
            const ssize_t r = recv(s_, rep + got, from + n - got, 0);
            if (r <= 0) return false;
            got += std::size_t(r);
        }
        return true;
    }
    int s_;
    bool ok_ = false;
};

// The request the exchanges send: its length digits and the 200-byte block.
std::string plainRequest() {
    char block[200];
    std::memset(block, 'r', sizeof block);
    std::memcpy(block, "0200", 4);
    std::memcpy(block + 4, "000000000000000000000001", 24);
    std::memcpy(block + 28, "0019", 4);
    std::string plain = "0200" + std::string(block, sizeof block);
    plain.resize((plain.size() + 7) / 8 * 8, '\0');
    return plain;
}

// The same enciphered frame, made once, through a bare socket to the same
// simulator, its answer read whole: what the exchange costs without the control.
class BareSide {
public:
    explicit BareSide(std::uint16_t port) : c_(port) {
        const std::string cipher = sim::BankHostSim::Crypt3Des(kKey, plainRequest(), true);
        const std::string n = fourDigits(cipher.size() + 8);
        frame_ = n + n + std::string(4, '\xFF') + cipher;
    }
    bool ok() const { return c_.ok(); }
    bool exchange() {
        return c_.exchange(reinterpret_cast<const std::uint8_t*>(frame_.data()), frame_.size()) != 0;
    }

private:
    std::string frame_;
    BareClient c_;
};

void RawFrameToTheSimulator(benchmark::State& state) {
    sim::BankHostSim host(kKey);
    BareSide bare(host.port());
    if (!bare.ok()) state.SkipWithError("no host");
    for (auto _ : state)
        if (!bare.exchange()) state.SkipWithError("no answer");
}
BENCHMARK(RawFrameToTheSimulator)->UseRealTime();

// The bare exchange with the cipher work the control cannot avoid: the request
// enciphered and the answer deciphered each time with a held schedule. What
// the control may add beyond this is what is its own.
class FloorSide {
public:
    explicit FloorSide(std::uint16_t port)
        : plain_(plainRequest()), key_(kKey.data(), kKey.data() + 8, kKey.data()), c_(port) {
        codec::IntToDigits(int(plain_.size() + 8), reinterpret_cast<char*>(frame_), 4);
        std::memcpy(frame_ + 4, frame_, 4);
        std::memset(frame_ + 8, 0xFF, 4);
    }
    bool ok() const { return c_.ok(); }
    bool exchange() {
        key_.EncryptBlocks(reinterpret_cast<const std::uint8_t*>(plain_.data()), frame_ + 12,
                           plain_.size() / 8);
        const std::size_t n = c_.exchange(frame_, 12 + plain_.size());
        if (n < 20) return false;
        key_.DecryptBlocks(c_.rep + 12, answer_, (n - 12) / 8);
        benchmark::DoNotOptimize(answer_);
        return true;
    }

private:
    const std::string plain_;
    const crypto::DesTripleKey key_;
    BareClient c_;
    std::uint8_t frame_[12 + 256] = {}, answer_[2048] = {};
};

void BareFrameWithTheCipher(benchmark::State& state) {
    sim::BankHostSim host(kKey);
    FloorSide floor(host.port());
    if (!floor.ok()) state.SkipWithError("no host");
    for (auto _ : state)
        if (!floor.exchange()) {
            state.SkipWithError("no answer");
            break;
        }
}
BENCHMARK(BareFrameWithTheCipher)->UseRealTime();

// The control's exchange and its cipher floor in turn in every iteration,
// which goes first swapped each time, each to a simulator of its own: both
// meet the same moments of the machine's load, so their ratio holds where
// the two benches run apart drift. Counters: each side's median wall time and
// CPU time of this thread (the control's work, not the simulator's), the
// median of the iterations' own ratios, and the load.
void ControlAgainstItsFloor(benchmark::State& state) {
    sim::BankHostSim controlHost(kKey), floorHost(kKey);
    ControlSide control(controlHost.port(), "hostlink_bench_pair.sqlite");
    FloorSide floor(floorHost.port());
    if (!control.ok() || !floor.ok()) state.SkipWithError("no host");
    // Side 0 the control, side 1 its floor.
    const auto run = [&](int side) { return side ? floor.exchange() : control.exchange(); };
    const auto none = [](int) {};
    bench::SetPairCounters(state, bench::MeasurePair(state, bench::ThreadCpuSeconds, none, run, none),
                           "control", "floor");
}
BENCHMARK(ControlAgainstItsFloor)->UseManualTime();

// The control's exchange and its floor each against the bare frame, all three
// in every iteration in a changing order, each to a simulator of its own:
// control_ratio and floor_ratio are the medians of the iterations' own ratios
// to the bare frame, with their quarters. The argument is a pause in
// microseconds, slept untimed before each side: 0 keeps every thread warm, the
// hardest case for the ratio; 200 lets them fall asleep, as before a cashier's
// exchange, and the wake-ups then weigh on all three alike.
void ControlAndFloorAgainstTheBareFrame(benchmark::State& state) {
    sim::BankHostSim controlHost(kKey), floorHost(kKey), bareHost(kKey);
    ControlSide control(controlHost.port(), "hostlink_bench_three.sqlite");
    FloorSide floor(floorHost.port());
    BareSide bare(bareHost.port());
    if (!control.ok() || !floor.ok() || !bare.ok()) state.SkipWithError("no host");
    // Side 0 the control, 1 its floor, 2 the bare frame.
    const auto run = [&](int side) {
        return side == 0 ? control.exchange() : side == 1 ? floor.exchange() : bare.exchange();
    };
    const std::chrono::microseconds pause(state.range(0));
    const auto rest = [pause](int) {
        if (pause.count()) std::this_thread::sleep_for(pause);
    };
    const auto none = [](int) {};
    bench::SetSideCounters<3>(state, bench::MeasureSides<3>(state, bench::ThreadCpuSeconds, rest, run, none),
                              {"control", "floor", "bare"});
}
BENCHMARK(ControlAndFloorAgainstTheBareFrame)->UseManualTime()->Arg(0)->Arg(200);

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

// The QR sale against a faulty front end: one sale per fault at every host
// request of the road (goods 0001 and order 1001 when the library makes the
// order, the payment and the trade query), then the same sale killed at each
// request. The simulated host keeps its own ledger of charged orders: after
// each case the outcome is one the road gives for that step, nothing is shown
// paid that the host did not charge or whose answer never arrived, no order is
// charged twice, an order charged behind a lost answer is told paid by the
// trade query, and the next sale goes through.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "bankgate/frame.h"
#include "bankgate/qr.h"
#include "qr_calls.h"
#include "sim/frontend_server.h"
#include "sim/qr_ledger.h"
#include "testkit/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qrtest::Fields;
using qrtest::Split;

const std::string kMerch = "123456789012345";

// The wallet host's ledger, and the goods and order answers of the library's
// own order road.
class WalletHost {
public:
    explicit WalletHost(sim::FrontEndServer& fe) : fe_(fe) {}

    sim::Script For(const std::string& type) {
        sim::Script s;
        if (type == "0001") {
            s.text = "{\"RetCode\":\"00\",\"GoodsList0\":{\"GoodsID\":\"G7\",\"GoodsName\":\"茶\"}}";
        } else if (type == "1001") {
            s.builder = [this](const sim::RecordedRequest&, const Json::Value&) {
                std::lock_guard<std::mutex> lock(mu_);
                std::string pieces;
                for (int i = 0; i < 17; ++i) pieces += "p|";
                Json::Value v;
                v["RetCode"] = "00";
                v["CYOrderNo"] = "Q0000000000" + std::to_string(++orders_);
                v["PrintData"] = pieces + "ADDON|tail";
                return v;
            };
        } else {
            s = ledger_.For();
        }
        return s;
    }
    void Serve() {
        for (const char* type : {"0001", "1001"}) fe_.script(type, For(type));
        ledger_.Serve(fe_);
    }
    void Fault(const std::string& type, const sim::FaultScript& f) { sim::QrLedger::Fault(fe_, type, For(type), f); }
    int Charges(const std::string& order) const { return ledger_.Charges(order); }

private:
    sim::FrontEndServer& fe_;
    sim::QrLedger ledger_;
    std::mutex mu_;
    int orders_ = 0;
};

// One QRSaleEx call; the form's way passes its own order and the order reply.
struct Call {
    int rc = 0;
    Fields out;
    Clock::duration took{};
};

Call Pay(const std::string& pair, const std::string& order) {
    const std::string input = pair + kMerch + "000000000100" + "CODE1234567890";
    const std::string reply = qrtest::OrderReply(order, "ADDON|tail");
    char out[1300] = {};
    Call c;
    const auto t0 = Clock::now();
    c.rc = bankgate::QrSaleEntry(input.c_str(), out, order.empty() ? nullptr : order.c_str(),
                                 order.empty() ? nullptr : reply.c_str());
    c.took = Clock::now() - t0;
    c.out = Split(out);
    return c;
}

// The wallet's own word on the order: paid or not.
bool QueriedPaid(char wallet, const std::string& order) {
    const std::string input = std::string(1, wallet) + "2" + kMerch + order;
    char out[1300] = {};
    bankgate::QrSaleEntry(input.c_str(), out, nullptr, nullptr);
    const Fields f = Split(out);
    // The Alipay state is longer than the result code holds; the message keeps it whole.
    return wallet == '0' ? f[0] == "01" : f[2] == "TRADE_SUCCESS";
}

bool Paid(const std::string& pair, const Fields& out) {
    return out[0] == "00" && pair[1] != '2';
}

struct FaultCase {
    const char* name;
    const char* pair;   // wallet and operation
    bool ownOrder;      // the caller made the order (the payment form's way)
    const char* type;   // the request that meets the fault
    const char* fault;  // the simulator's fault script
    std::set<int> results;
    bool charged;       // the host charged the order (its answer may not have arrived)
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const std::set<int> kPaid{0};

// The library's own order road (0001, 1001) then the payment, and the form's
// road with the payment alone. The payment's answer garbled or cut after the
// host charged is told as a failure of the front end: the charge is found by
// the trade query, which the table runs after every case.
const FaultCase kCases[] = {
    {"GoodsDropped", "01", false, "0001", "drop", {-1}, false},
    {"GoodsGarbled", "01", false, "0001", "garble", {-1}, false},
    {"GoodsCut", "01", false, "0001", "cut=30", {-1}, false},
    {"GoodsTwice", "01", false, "0001", "twice", kPaid, true},
    {"OrderDropped", "01", false, "1001", "drop", {-2}, false},
    {"OrderGarbled", "01", false, "1001", "garble", {-3}, false},
    {"OrderCutInTheHead", "01", false, "1001", "cut=20", {-2}, false},
    {"OrderCutInTheBody", "11", false, "1001", "cut=120", {-2, -3}, false},
    {"OrderTwice", "11", false, "1001", "twice", kPaid, true},
    {"OrderLate", "01", false, "1001", "delay=1500", kPaid, true},
    {"OrderStatus500", "01", false, "1001", "status=500", {0, -2}, true},
    {"WeChatPayDropped", "01", true, "wx001", "drop", {-1}, false},
    {"WeChatPayGarbled", "01", true, "wx001", "garble", {-5}, true},
    {"WeChatPayCutInTheHead", "01", true, "wx001", "cut=20", {-1}, true},
    {"WeChatPayCutInTheBody", "01", true, "wx001", "cut=150", {-1, -3}, true},
    {"WeChatPayTwice", "01", true, "wx001", "twice", kPaid, true},
    {"WeChatPayLate", "01", true, "wx001", "delay=1500", kPaid, true},
    {"WeChatPayStatus500", "01", true, "wx001", "status=500", {0, -1}, true},
    {"WeChatPayAfterTheTimeOut", "01", true, "wx001", "delay=31000", {-1}, true},
    {"AlipayPayDropped", "11", true, "AL001", "drop", {-1}, false},
    {"AlipayPayGarbled", "11", true, "AL001", "garble", {-7}, true},
    {"AlipayPayCut", "11", true, "AL001", "cut=150", {-1, -3}, true},
    {"AlipayPayTwice", "11", true, "AL001", "twice", kPaid, true},
    // The library's own order: the output of a payment with the customer's
    // code carries no order number, so only the host's ledger names it.
    {"AlipayLibraryOrderPayCut", "11", false, "AL001", "cut=150", {-1, -3}, true},
    {"WeChatQueryDropped", "02", true, "wx001", "drop", {-1}, false},
    {"WeChatQueryGarbled", "02", true, "wx001", "garble", {-7}, false},
    {"WeChatQueryTwice", "02", true, "wx001", "twice", kPaid, false},
    {"AlipayQueryCut", "12", true, "AL001", "cut=20", {-1}, false},
};

// The library's sale record pointed at the test's front end and wallet host.
class QrRoad : public ::testing::Test {
protected:
    void SetUp() override { qrtest::PointSaleAt(fe_.url()); }
    testkit::ProgramDirFixture program_;
    sim::FrontEndServer fe_;
    WalletHost host_{fe_};
};

class QrFaults : public QrRoad, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(QrFaults, OneSaleMeetsTheFault) {
    const FaultCase& c = GetParam();
    const auto fault = sim::parseFaultScript(c.fault);
    ASSERT_TRUE(fault) << c.fault;
    const char wallet = c.pair[0];
    const std::string payPair = std::string(1, wallet) + "1";
    const bool query = c.pair[1] == '2';
    // A query asks for a sale the host paid before the fault.
    host_.Serve();
    if (query) {
        ASSERT_EQ(Pay(payPair, "S00000000001").out[0], "00");
    }
    fe_.clearScripts();
    host_.Fault(c.type, *fault);
    host_.Serve();

    const std::string order = c.ownOrder ? "S00000000001" : "";
    Call call;
    if (query) {
        const std::string input = std::string(c.pair) + kMerch + "S00000000001";
        char out[1300] = {};
        const auto t0 = Clock::now();
        call.rc = bankgate::QrSaleEntry(input.c_str(), out, nullptr, nullptr);
        call.took = Clock::now() - t0;
        call.out = Split(out);
    } else {
        call = Pay(c.pair, order);
    }
    std::printf("%s: %d [%s|%s|%s] %lld ms\n", c.name, call.rc, call.out[0].c_str(), call.out[1].c_str(),
                call.out[2].c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(call.took).count()));
    EXPECT_TRUE(c.results.count(call.rc)) << call.rc << " " << call.out[2];
    EXPECT_FALSE(call.out[2].empty() && call.rc != 0) << "a failure without its text";
    // Every request waits 30 s at most; a sale makes three.
    EXPECT_LT(call.took, 3 * 30s + 1s);

    // The library's own order is the host's first.
    const std::string charged = c.ownOrder ? "S00000000001" : "Q00000000001";
    // An answer held past the caller's time-out is made after the caller left.
    const auto until = Clock::now() + 5s;
    while (c.charged && host_.Charges(charged) == 0 && Clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_LE(host_.Charges(charged), 1) << "charged twice";
    EXPECT_EQ(host_.Charges(charged) == 1, c.charged || query);
    if (!query && Paid(c.pair, call.out)) {
        EXPECT_EQ(host_.Charges(charged), 1) << "shown paid without a charge";
        // The simulator records an answer once it has written it.
        bool delivered = false;
        const auto seen = fe_.requests();
        for (std::size_t i = 0; i < seen.size(); ++i) {
            if (seen[i].transType != c.type) continue;
            const auto r = fe_.waitForReply(i, 5s);
            if (r && !r->dropped && r->replyStatus != 0) delivered = true;
        }
        EXPECT_TRUE(delivered) << "shown paid without an answer that arrived";
    }
    // The host's ledger and the caller's: a charge behind a lost answer is
    // found by the trade query of the order.
    fe_.clearScripts();
    host_.Serve();
    EXPECT_EQ(QueriedPaid(wallet, charged), host_.Charges(charged) == 1);
    // A paid order is not charged again by a second payment.
    if (host_.Charges(charged) == 1 && c.ownOrder) {
        EXPECT_NE(Pay(payPair, charged).out[0], "00");
        EXPECT_EQ(host_.Charges(charged), 1);
    }
    // The link is free: the next sale is paid.
    EXPECT_EQ(Pay(payPair, "S00000000002").out[0], "00");
    EXPECT_EQ(host_.Charges("S00000000002"), 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, QrFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// The sale's process killed when its request reaches the host, at each
// request of the road: the host's word on the order is the query's, the order
// is not charged by a second payment, and the next sale is paid.
struct KillCase {
    const char* name;
    const char* pair;
    bool ownOrder;
    const char* type;  // the request the process is killed at
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

const KillCase kKills[] = {
    {"AtTheGoods", "01", false, "0001"},
    {"AtTheOrder", "11", false, "1001"},
    {"AtTheWeChatPayment", "01", true, "wx001"},
    {"AtTheAlipayPayment", "11", true, "AL001"},
};

// The child's side: one sale against the front end the parent names.
TEST(QrKillChild, Sale) {
    const char* url = std::getenv("QR_KILL_URL");
    const char* pair = std::getenv("QR_KILL_PAIR");
    if (!url || !pair) GTEST_SKIP() << "run by QrKillTable";
    // The parent's registry and folders: a killed process leaves none of its own behind.
    HostContext& s = bankgate::CurrentSale();
    s = HostContext{};
    s.m_strUrl = s.m_strDownUrl = url;
    Pay(pair, std::getenv("QR_KILL_ORDER") ? std::getenv("QR_KILL_ORDER") : "");
}

class QrKillTable : public QrRoad, public ::testing::WithParamInterface<KillCase> {};

TEST_P(QrKillTable, TheSaleIsKilledAtTheRequest) {
    const KillCase& c = GetParam();
    // The answer waits, so that the process dies with the request at the host.
    sim::FaultScript hold;
    hold.script.delay = 300ms;
    host_.Fault(c.type, hold);
    host_.Serve();
    testkit::ScopedEnv url("QR_KILL_URL", fe_.url());
    testkit::ScopedEnv pair("QR_KILL_PAIR", c.pair);
    testkit::ScopedEnv order("QR_KILL_ORDER", c.ownOrder ? "S00000000001" : "");
    const std::string self = SUITE_TEST_DIR "/bankgate_test";
    std::vector<std::string> args = {self, "--gtest_filter=QrKillChild.Sale"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    const auto until = Clock::now() + 20s;
    while (fe_.requestCount(c.type) == 0 && Clock::now() < until) std::this_thread::sleep_for(1ms);
    const bool reached = fe_.requestCount(c.type) > 0;
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(reached) << "the sale never reached " << c.type;
    EXPECT_TRUE(WIFSIGNALED(status)) << "the sale ended before it was killed";

    const std::string charged = c.ownOrder ? "S00000000001" : "Q00000000001";
    const bool payment = std::string(c.type) == "wx001" || std::string(c.type) == "AL001";
    const auto wait = Clock::now() + 5s;
    while (payment && host_.Charges(charged) == 0 && Clock::now() < wait) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(host_.Charges(charged), payment ? 1 : 0);
    const char wallet = c.pair[0];
    EXPECT_EQ(QueriedPaid(wallet, charged), payment);
    const std::string payPair = std::string(1, wallet) + "1";
    if (payment) {
        EXPECT_NE(Pay(payPair, charged).out[0], "00");
        EXPECT_EQ(host_.Charges(charged), 1) << "charged twice";
    }
    EXPECT_EQ(Pay(payPair, "S00000000002").out[0], "00");
}

INSTANTIATE_TEST_SUITE_P(Steps, QrKillTable, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

}  // namespace

// The QR sale against a faulty front end: one sale per fault at every host
// request of the road (goods 0001 and order 1001 when the library makes the
// order, the payment and the trade query), then the same sale killed at each
// request. The simulated host keeps its own ledger of charged orders: after
// each case the outcome is one the road gives for that step, nothing is shown
// paid that the host did not charge or whose answer never arrived, no order is
// charged twice, an order charged behind a lost answer is told paid by the
// trade query, and the next sale goes through.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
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
#include "testkit/kill_child.h"
#include "testkit/temp_dir.h"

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
    bool Scan(const std::string& order) { return ledger_.Scan(order); }
    bool Shown(const std::string& order) const { return ledger_.Shown(order); }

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

// A trade query, and the wallet's own word on the order: paid or not.
struct Poll {
    Call call;
    bool paid = false;
};

Poll Query(char wallet, const std::string& order) {
    const std::string input = std::string(1, wallet) + "2" + kMerch + order;
    char out[1300] = {};
    Poll p;
    const auto t0 = Clock::now();
    p.call.rc = bankgate::QrSaleEntry(input.c_str(), out, nullptr, nullptr);
    p.call.took = Clock::now() - t0;
    p.call.out = Split(out);
    // The Alipay state is longer than the result code holds; the message keeps it whole.
    p.paid = wallet == '0' ? p.call.out[0] == "01" : p.call.out[2] == "TRADE_SUCCESS";
    return p;
}

bool QueriedPaid(char wallet, const std::string& order) { return Query(wallet, order).paid; }

// The call that met the fault: an outcome of its step, in time, with its text.
void ExpectOutcome(const char* name, const std::set<int>& results, const Call& call) {
    std::printf("%s: %d [%s|%s|%s] %lld ms\n", name, call.rc, call.out[0].c_str(), call.out[1].c_str(),
                call.out[2].c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(call.took).count()));
    EXPECT_TRUE(results.count(call.rc)) << call.rc << " " << call.out[2];
    EXPECT_FALSE(call.out[2].empty() && call.rc != 0) << "a failure without its text";
    // Every request waits 30 s at most; a sale makes three.
    EXPECT_LT(call.took, 3 * 30s + 1s);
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
    // The library's own order, its answer lost: the output names the order
    // for the query that finds the charge.
    {"AlipayLibraryOrderPayCut", "11", false, "AL001", "cut=150", {-1, -3}, true},
    {"WeChatLibraryOrderPayGarbled", "01", false, "wx001", "garble", {-5}, true},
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
    const Call call = query ? Query(wallet, "S00000000001").call : Pay(c.pair, order);
    ExpectOutcome(c.name, c.results, call);

    // The library's own order is the host's first.
    const std::string charged = c.ownOrder ? "S00000000001" : "Q00000000001";
    const bool payment = std::string(c.type) == "wx001" || std::string(c.type) == "AL001";
    if (!query && !c.ownOrder && (payment || call.rc == 0)) {
        EXPECT_EQ(call.out[3], charged) << "the library's order is not named";
    }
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
    EXPECT_EQ(QueriedPaid(wallet, call.out[3].empty() ? charged : call.out[3]), host_.Charges(charged) == 1);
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
// is not charged by a second payment, and the next sale is paid. A shown code
// the dead process never showed is shown again and paid once.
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
    {"AtTheWeChatShownCode", "03", true, "wx001"},
    {"AtTheAlipayShownCodeOfTheLibraryOrder", "13", false, "AL001"},
};

// The child's side: one sale against the front end the parent names.
TEST(QrKillChild, Sale) {
    const testkit::KillChildArgs args{"QR_KILL_URL", "QR_KILL_PAIR", "QR_KILL_ORDER"};
    if (!args.started()) GTEST_SKIP() << "run by QrKillTable";
    // The parent's registry and folders: a killed process leaves none of its own behind.
    HostContext& s = bankgate::CurrentSale();
    s = HostContext{};
    s.m_strUrl = s.m_strDownUrl = args[0];
    Pay(args[1], args[2]);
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
    const std::string killed = testkit::SpawnAndKillWhen(
        self, {self, "--gtest_filter=QrKillChild.Sale"}, [&] { return fe_.requestCount(c.type) > 0; }, 20s);
    ASSERT_EQ(killed, "") << c.type;

    const std::string charged = c.ownOrder ? "S00000000001" : "Q00000000001";
    const bool payment = std::string(c.type) == "wx001" || std::string(c.type) == "AL001";
    // A shown code is charged only when scanned: the dead process showed none.
    const bool shownCode = c.pair[1] == '3';
    const bool charges = payment && !shownCode;
    const auto wait = Clock::now() + 5s;
    while (payment && host_.Charges(charged) == 0 && !host_.Shown(charged) && Clock::now() < wait)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(host_.Charges(charged), charges ? 1 : 0);
    const char wallet = c.pair[0];
    EXPECT_EQ(QueriedPaid(wallet, charged), charges);
    const std::string payPair = std::string(1, wallet) + "1";
    if (charges) {
        EXPECT_NE(Pay(payPair, charged).out[0], "00");
        EXPECT_EQ(host_.Charges(charged), 1) << "charged twice";
    }
    // Started again, the order's code is shown, scanned and paid once.
    if (shownCode) {
        EXPECT_EQ(Pay(c.pair, charged).out[0], "00");
        EXPECT_TRUE(host_.Scan(charged));
        EXPECT_TRUE(QueriedPaid(wallet, charged));
        EXPECT_EQ(host_.Charges(charged), 1);
    }
    EXPECT_EQ(Pay(payPair, "S00000000002").out[0], "00");
}

INSTANTIATE_TEST_SUITE_P(Steps, QrKillTable, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The shown code: the library asks the host for a code (after the library's
// own order, 0001 and 1001, or with the caller's), the caller shows it, the
// customer scans it, and the caller polls the trade query until the host says
// paid. One trade per fault at each request of that road; the customer scans
// only a code that reached the caller, so the host charges exactly then, and
// the caller records paid exactly when the host charged.
struct ShownCase {
    const char* name;
    char wallet;        // '0' WeChat, '1' Alipay
    bool ownOrder;      // the caller made the order
    const char* type;   // the request that meets the fault
    int atPoll;         // -1: the order or code request; 0: the poll before the scan; 1: the poll after it
    const char* fault;
    std::set<int> results;  // of the call that met the fault
    bool shown;             // the code reached the caller
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

const ShownCase kShown[] = {
    {"WeChatGoodsDropped", '0', false, "0001", -1, "drop", {-1}, false},
    {"WeChatOrderDropped", '0', false, "1001", -1, "drop", {-2}, false},
    {"WeChatOrderGarbled", '0', false, "1001", -1, "garble", {-3}, false},
    {"WeChatOrderTwice", '0', false, "1001", -1, "twice", kPaid, true},
    {"AlipayOrderCutInTheBody", '1', false, "1001", -1, "cut=120", {-2, -3}, false},
    {"AlipayOrderLate", '1', false, "1001", -1, "delay=1500", kPaid, true},
    {"WeChatCodeDropped", '0', true, "wx001", -1, "drop", {-1}, false},
    {"WeChatCodeGarbled", '0', true, "wx001", -1, "garble", {-5}, false},
    {"WeChatCodeCutInTheHead", '0', true, "wx001", -1, "cut=20", {-1}, false},
    {"WeChatCodeTwice", '0', true, "wx001", -1, "twice", kPaid, true},
    {"WeChatLibraryOrderCodeLate", '0', false, "wx001", -1, "delay=1500", kPaid, true},
    {"AlipayCodeDropped", '1', true, "AL001", -1, "drop", {-1}, false},
    {"AlipayCodeGarbled", '1', true, "AL001", -1, "garble", {-5}, false},
    {"AlipayLibraryOrderCodeCut", '1', false, "AL001", -1, "cut=150", {-1, -3}, false},
    {"AlipayCodeTwice", '1', true, "AL001", -1, "twice", kPaid, true},
    {"WeChatFirstPollDropped", '0', true, "wx001", 0, "drop", {-1}, true},
    {"WeChatPaidPollDropped", '0', false, "wx001", 1, "drop", {-1}, true},
    {"WeChatPaidPollGarbled", '0', true, "wx001", 1, "garble", {-7}, true},
    {"WeChatPaidPollTwice", '0', true, "wx001", 1, "twice", kPaid, true},
    {"AlipayFirstPollGarbled", '1', true, "AL001", 0, "garble", {-7}, true},
    {"AlipayPaidPollCut", '1', false, "AL001", 1, "cut=20", {-1}, true},
    {"AlipayPaidPollLate", '1', true, "AL001", 1, "delay=1500", kPaid, true},
    // Answered after the caller's wait (3 s here) ran out.
    {"WeChatCodeAfterTheTimeOut", '0', true, "wx001", -1, "delay=4500", {-1}, false},
    {"AlipayLibraryOrderCodeAfterTheTimeOut", '1', false, "AL001", -1, "delay=4500", {-1}, false},
    {"WeChatPaidPollAfterTheTimeOut", '0', true, "wx001", 1, "delay=4500", {-1}, true},
};

class QrShownFaults : public QrRoad, public ::testing::WithParamInterface<ShownCase> {
protected:
    // Each post waits 3 s: the late rows above stay inside it.
    testkit::ScopedEnv wait_{"SUITE_BANKGATE_WAIT_SCALE", "0.1"};
    void Fault(const ShownCase& c) {
        const auto fault = sim::parseFaultScript(c.fault);
        ASSERT_TRUE(fault) << c.fault;
        fe_.clearScripts();
        host_.Fault(c.type, *fault);
        host_.Serve();
    }
};

TEST_P(QrShownFaults, OneTradeMeetsTheFault) {
    const ShownCase& c = GetParam();
    const std::string pair = std::string(1, c.wallet) + "3";
    host_.Serve();
    if (c.atPoll < 0) Fault(c);
    const Call code = Pay(pair, c.ownOrder ? "S00000000001" : "");
    if (c.atPoll < 0) ExpectOutcome(c.name, c.results, code);
    const bool shown = code.out[0] == "00" && !code.out[4].empty();
    EXPECT_EQ(shown, c.shown) << code.out[2];
    // The output names the order to poll, also the library's own.
    const std::string order = c.ownOrder ? "S00000000001" : "Q00000000001";
    if (shown) {
        EXPECT_EQ(code.out[3], order);
        EXPECT_NE(code.out[4].find(order), std::string::npos) << code.out[4];
    }

    // The caller polls; the customer scans the code after the first poll.
    bool paid = false;
    for (int poll = 0; poll < 4 && shown && !paid; ++poll) {
        if (poll == 1) {
            EXPECT_TRUE(host_.Scan(order));
        }
        if (poll == c.atPoll) Fault(c);
        const Poll p = Query(c.wallet, code.out[3]);
        if (poll == c.atPoll) ExpectOutcome(c.name, c.results, p.call);
        if (poll == 0) {
            EXPECT_FALSE(p.paid) << "paid before the customer scanned";
        }
        paid = p.paid;
    }
    // An answer held past the caller's wait is made after the caller left:
    // the ledgers are read once the host has answered every request.
    for (std::size_t i = 0, n = fe_.requests().size(); i < n; ++i) {
        EXPECT_TRUE(fe_.waitForReply(i, 10s)) << "request " << i << " never answered";
    }
    // The host's ledger and the caller's agree; a code that never reached
    // the caller was never scanned, so nothing is charged.
    EXPECT_LE(host_.Charges(order), 1) << "charged twice";
    EXPECT_EQ(host_.Charges(order) == 1, shown);
    EXPECT_EQ(paid, host_.Charges(order) == 1);
    fe_.clearScripts();
    host_.Serve();
    // A charged order gets no second code, and a second scan charges nothing.
    if (shown) {
        EXPECT_NE(Pay(pair, order).out[0], "00");
        EXPECT_FALSE(host_.Scan(order));
        EXPECT_EQ(host_.Charges(order), 1);
    }
    // The link is free: the next trade is shown, scanned and paid.
    const Call next = Pay(pair, "S00000000002");
    ASSERT_EQ(next.out[0], "00") << next.out[2];
    EXPECT_FALSE(Query(c.wallet, "S00000000002").paid);
    EXPECT_TRUE(host_.Scan("S00000000002"));
    EXPECT_TRUE(Query(c.wallet, "S00000000002").paid);
}

INSTANTIATE_TEST_SUITE_P(Steps, QrShownFaults, ::testing::ValuesIn(kShown),
                         [](const ::testing::TestParamInfo<ShownCase>& i) { return std::string(i.param.name); });

}  // namespace

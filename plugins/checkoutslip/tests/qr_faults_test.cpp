// The WeChat and Alipay pages' customer-code road through the real bankgate.so
// against a faulty front end: one payment per fault at the form's order 1001,
// the payment and the first trade query. The wallet host keeps its own ledger:
// after each case the order is recorded paid exactly when the host charged it
// (a lost answer is found by the page's query), never charged twice, within
// the road's waits; the page is idle again. Then another process holds the
// store's lock and dies holding it while the page records the payment.

#include "form_fixture.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>

#include "checkoutslip/qr_pay_dlg.h"
#include "platform/module.h"
#include "platform/named_mutex.h"
#include "platform/ui/app.h"
#include "sim/qr_ledger.h"
#include "testkit/kill_child.h"

using namespace platform::ui;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct FaultCase {
    const char* name;
    bool alipay;
    const char* type;   // the request that meets the fault
    int skip;           // requests of that type answered first
    const char* fault;  // the simulator's fault script
    bool charged;       // the host charges the order
    const char* then = nullptr;  // a fault on the request after it
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase kCases[] = {
    {"OrderDropped", false, "1001", 0, "drop", false},
    // The garbled run falls inside a text of the order's answer, which is still read.
    {"OrderGarbled", false, "1001", 0, "garble", true},
    {"OrderCut", true, "1001", 0, "cut=40", false},
    {"OrderTwice", false, "1001", 0, "twice", true},
    {"OrderLate", true, "1001", 0, "delay=1500", true},
    {"WeChatPayDropped", false, "wx001", 0, "drop", false},
    {"WeChatPayGarbled", false, "wx001", 0, "garble", true},
    {"WeChatPayCut", false, "wx001", 0, "cut=150", true},
    {"WeChatPayCutInTheHead", false, "wx001", 0, "cut=20", true},
    {"WeChatPayTwice", false, "wx001", 0, "twice", true},
    {"WeChatPayStatus500", false, "wx001", 0, "status=500", true},
    {"AlipayPayDropped", true, "AL001", 0, "drop", false},
    {"AlipayPayGarbled", true, "AL001", 0, "garble", true},
    {"AlipayPayCut", true, "AL001", 0, "cut=150", true},
    // The answer lost and the first query with it: the page's next query finds the charge.
    {"WeChatPayAndQueryCut", false, "wx001", 0, "cut=150,times=2", true},
    {"AlipayPayCutQueryDropped", true, "AL001", 0, "cut=150", true, "drop"},
    {"AlipayPayDroppedQueryGarbled", true, "AL001", 0, "drop", false, "garble"},
};

class QrPageFaults : public FormFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(QrPageFaults, OnePaymentMeetsTheFault) {
    const FaultCase& c = GetParam();
    UseNewOrder("O1");
    SetCounts(c.alipay ? std::map<std::string, std::string>{{"AliPay", "3"}, {"CashPay", "1"}}
                       : std::map<std::string, std::string>{{"WeiXinPay", "3"}, {"CashPay", "1"}});
    fe->script("8014", sim::Reply{R"({"RetCode":"00","ContractData":[{"Status":"1"}]})"});
    sim::QrLedger host;
    const auto fault = sim::parseFaultScript(c.fault);
    ASSERT_TRUE(fault) << c.fault;
    const bool wallet = std::string(c.type) != "1001";
    const sim::Script answer = wallet ? host.For() : sim::Script{};
    for (int i = 0; i < std::max(1, fault->script.times); ++i) sim::QrLedger::Fault(*fe, c.type, answer, *fault);
    if (c.then) {
        const auto next = sim::parseFaultScript(c.then);
        ASSERT_TRUE(next) << c.then;
        sim::QrLedger::Fault(*fe, c.type, answer, *next);
    }
    host.Serve(*fe);

    platform::Module gate;
    ASSERT_EQ(gate.Load(SUITE_BIN_DIR "/bankgate.so"), platform::ModuleError::Ok);
    bool paid = false;
    Clock::duration took{};
    RunForm([&](CCertainPayDlg& f) {
        auto* page = static_cast<CQrPayPage*>(f.PageOf(c.alipay ? kPageAlipay : kPageWeChat));
        ASSERT_EQ(f.currentPageId(), c.alipay ? kPageAlipay : kPageWeChat);
        page->m_pBankgate = &gate;
        page->SendMessage(WM_COMMAND, CQrPayPage::kScanPay, 0);
        Window* edit = page->GetDlgItem(CQrPayPage::kCodeEdit);
        ASSERT_TRUE(WaitFor([&] { return edit->IsWindowEnabled() || !page->workerRunning(); }));
        const auto t0 = Clock::now();
        if (edit->IsWindowEnabled()) edit->SetWindowText("134567890123456789");
        // A query lost with the answer is asked again at the end of the first
        // cycle (12 s); the order step's own failures end at once.
        PumpMessagesUntil([&] { return page->m_bPaid && !page->workerRunning(); }, c.charged ? 20s : 3s);
        took = Clock::now() - t0;
        paid = page->m_bPaid;
        PumpMessagesUntil([&] { return !page->workerRunning(); }, 35s);
        EXPECT_FALSE(page->workerRunning()) << "the page's worker still runs";
    });
    const std::string order = CreatedOrderNo();
    std::printf("%s: paid %d, order \"%s\", charges %d, %lld ms\n", c.name, paid, order.c_str(), host.Charges(order),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LE(host.Charges(order), 1) << "charged twice";
    EXPECT_EQ(host.Charges(order) == 1, c.charged);
    EXPECT_EQ(paid, c.charged) << "the host's ledger and ours differ";
    if (!order.empty()) {
        EXPECT_EQ(OrderValue(order, "PayWay") == (c.alipay ? "6" : "4") ||
                      OrderValue(order, "PayWay") == (c.alipay ? "7" : "5"),
                  c.charged)
            << OrderValue(order, "PayWay");
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, QrPageFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

constexpr const char* kHolderMark = "STORE_LOCK_HOLDER_MARK";

// The holder's side: takes the store's lock, says so and keeps it until killed.
TEST(StoreLockHolderChild, HoldsTheLockUntilKilled) {
    const char* mark = std::getenv(kHolderMark);
    if (!mark) GTEST_SKIP() << "started by the store-lock test only";
    platform::NamedMutex lock("buginfo");
    const platform::WaitResult r = lock.Wait(10s);
    ASSERT_TRUE(r == platform::WaitResult::Signaled || r == platform::WaitResult::Abandoned);
    std::ofstream(mark) << "held";
    std::this_thread::sleep_for(120s);
    std::_Exit(0);
}

class QrPageStoreLock : public FormFixture {};

TEST_F(QrPageStoreLock, AHolderThatDiesHoldingTheStoreLockLeavesItToThePayment) {
    UseNewOrder("O1");
    SetCounts({{"WeiXinPay", "3"}, {"CashPay", "1"}});
    fe->script("8014", sim::Reply{R"({"RetCode":"00","ContractData":[{"Status":"1"}]})"});
    sim::QrLedger host;
    host.Serve(*fe);
    platform::Module gate;
    ASSERT_EQ(gate.Load(SUITE_BIN_DIR "/bankgate.so"), platform::ModuleError::Ok);

    const std::filesystem::path mark = dir.path() / "holder-mark";
    testkit::ScopedEnv markEnv(kHolderMark, mark.string());
    // Killed a while after it took the lock: by then the form waits for it
    // (the form's first store write comes before the page is up).
    std::atomic<long long> killedAtMs{0};
    constexpr auto kHold = 2s;
    const auto t0 = Clock::now();
    std::string killed;
    std::thread killer([&] {
        const std::string self = SUITE_TEST_DIR "/checkoutslip_qr_faults_test";
        auto heldAt = Clock::time_point::max();
        killed = testkit::SpawnAndKillWhen(self, {self, "--gtest_filter=StoreLockHolderChild.*"}, [&] {
            if (heldAt == Clock::time_point::max() && std::filesystem::exists(mark)) heldAt = Clock::now();
            return heldAt != Clock::time_point::max() && Clock::now() >= heldAt + kHold;
        }, 20s);
        killedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    });
    const auto held = Clock::now() + 10s;
    while (!std::filesystem::exists(mark) && Clock::now() < held) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(std::filesystem::exists(mark)) << "the holder took the lock";

    long long paidAtMs = 0;
    bool paid = false;
    RunForm([&](CCertainPayDlg& f) {
        auto* page = static_cast<CQrPayPage*>(f.PageOf(kPageWeChat));
        page->m_pBankgate = &gate;
        page->SendMessage(WM_COMMAND, CQrPayPage::kScanPay, 0);
        Window* edit = page->GetDlgItem(CQrPayPage::kCodeEdit);
        ASSERT_TRUE(WaitFor([&] { return edit->IsWindowEnabled(); }));
        edit->SetWindowText("134567890123456789");
        // The lock's own wait is 60 s; the holder's death ends it at once.
        PumpMessagesUntil([&] { return page->m_bPaid && !page->workerRunning(); }, 20s);
        paidAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        paid = page->m_bPaid;
    });
    killer.join();
    ASSERT_TRUE(killed.empty()) << killed;
    const std::string order = CreatedOrderNo();
    std::printf("killed at %lld ms, recorded at %lld ms\n", killedAtMs.load(), paidAtMs);
    EXPECT_TRUE(paid);
    EXPECT_EQ(host.Charges(order), 1);
    EXPECT_EQ(OrderValue(order, "PayWay"), "5") << "recorded paid once the lock was left";
    EXPECT_GE(paidAtMs, killedAtMs.load()) << "the form went on while another process held the lock";
    // The payment's own steps take a few seconds at most; the lock's wait is 60.
    EXPECT_LT(paidAtMs, killedAtMs.load() + 10000) << "the dead holder's lock kept the form waiting";
}

}  // namespace

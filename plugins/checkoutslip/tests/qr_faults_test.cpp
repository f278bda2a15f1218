// The WeChat and Alipay pages' customer-code road through the real bankgate.so
// against a faulty front end: one payment per fault at the form's order 1001,
// the payment and the first trade query. The wallet host keeps its own ledger:
// after each case the order is recorded paid exactly when the host charged it
// (a lost answer is found by the page's query), never charged twice, within
// the road's waits; the page is idle again.

#include "form_fixture.h"

#include <chrono>
#include <string>

#include "checkoutslip/qr_pay_dlg.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "sim/qr_ledger.h"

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

}  // namespace

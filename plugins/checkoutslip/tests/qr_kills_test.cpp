// The WeChat and Alipay pages killed (SIGKILL) at each step of a payment, the
// customer's code or the shown code: the order request, the code or payment
// request out, the host's charge made with its answer not yet read, a poll
// before and after the customer scanned (or confirmed), the paid row waiting for the store.
// Then the form is opened again for the same sale and paid as a person would.
// After each: the store whole, its lock free, no process left, and the wallet
// host's ledger and ours agree: one order of the sale charged, exactly that
// one recorded paid, no new order for a sale already charged.

#include "form_fixture.h"

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "base/json_text.h"
#include "checkoutslip/qr_pay_dlg.h"
#include "clientdb/wallet_marks.h"
#include "platform/module.h"
#include "platform/named_mutex.h"
#include "platform/ui/app.h"
#include "sim/qr_ledger.h"
#include "sim/qr_wallet.h"
#include "testkit/kill_child.h"
#include "testkit/store_check.h"

using namespace platform::ui;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildFolder = "QR_KILL_FOLDER";
constexpr const char* kChildUrl = "QR_KILL_URL";
constexpr const char* kChildPage = "QR_KILL_PAGE";  // "<w|a><1|2>": wallet and mode
constexpr const char* kCode = "134567890123456789";

// The mode's button on the form's page, and in mode 2 the code typed as the scanner types it.
CQrPayPage& StartPayment(CCertainPayDlg& f, bool alipay, int mode, platform::Module& gate) {
    auto* page = static_cast<CQrPayPage*>(f.PageOf(alipay ? kPageAlipay : kPageWeChat));
    page->m_pBankgate = &gate;
    page->SendMessage(WM_COMMAND, mode == 1 ? CQrPayPage::kPay : CQrPayPage::kScanPay, 0);
    Window* edit = page->GetDlgItem(CQrPayPage::kCodeEdit);
    if (mode == 2) {
        PumpMessagesUntil([&] { return edit->IsWindowEnabled() || page->m_bPaid || !page->workerRunning(); }, 10s);
        if (edit->IsWindowEnabled()) edit->SetWindowText(kCode);
    }
    return *page;
}

// One payment: started, the countdown run as a fast clock; `scan` runs while
// a code is shown. Ends once paid (and idle) or at `limit`.
bool PayOnPage(CCertainPayDlg& f, bool alipay, int mode, platform::Module& gate, const std::function<void()>& scan,
               Clock::duration limit) {
    CQrPayPage* page = &StartPayment(f, alipay, mode, gate);
    const auto until = Clock::now() + limit;
    while (!(page->m_bPaid && !page->workerRunning()) && Clock::now() < until) {
        PumpMessagesUntil([&] { return page->m_bPaid && !page->workerRunning(); }, 20ms);
        if (page->m_bQrShown && !page->m_bPaid && scan) scan();
        if (page->timerRunning() && !page->workerRunning()) page->CountdownTick();
    }
    return page->m_bPaid;
}

// The killed process's side: the sale paid on the parent's folder and front
// end until it is killed; skipped unless the table started it.
class QrKillChild : public FormFixture {};

TEST_F(QrKillChild, PaysTheSale) {
    const testkit::KillChildArgs args{kChildFolder, kChildUrl, kChildPage};
    if (!args.started()) GTEST_SKIP() << "run by Steps/QrPageKills";
    const char* which = args[2];
    UseNewOrder("O1");
    ctx.m_strAppDir = std::string(args[0]) + "/";
    ctx.m_strUrl = args[1];
    platform::Module gate;
    ASSERT_EQ(gate.Load(SUITE_BIN_DIR "/bankgate.so"), platform::ModuleError::Ok);
    RunForm([&](CCertainPayDlg& f) { PayOnPage(f, which[0] == 'a', which[1] - '0', gate, {}, 120s); });
    std::_Exit(0);  // never reached before the kill; a child that ends fails the table
}

enum class Step {
    Order,        // the order request out, its answer held
    Request,      // the payment or code request out, never served
    Charged,      // the host charged the customer's code, its answer held
    PollBefore,   // the first poll out, the customer not yet scanned or confirmed
    PollAfter,    // the customer scanned or confirmed, the next poll's answer held
    PaidRow,      // the charge answered, the store's lock held by another
};

struct KillCase {
    const char* name;
    bool alipay;
    int mode;  // 1 the shown code, 2 the customer's code
    Step step;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

const KillCase kKills[] = {
    {"WeChatCodeAtTheOrder", false, 2, Step::Order},
    {"AlipayShownAtTheOrder", true, 1, Step::Order},
    {"WeChatCodeAtThePayment", false, 2, Step::Request},
    {"AlipayCodeAtThePayment", true, 2, Step::Request},
    {"WeChatShownAtTheCodeRequest", false, 1, Step::Request},
    {"WeChatCodeChargedAnswerUnread", false, 2, Step::Charged},
    {"AlipayCodeChargedAnswerUnread", true, 2, Step::Charged},
    {"AlipayShownAtThePollBeforeTheScan", true, 1, Step::PollBefore},
    {"WeChatShownAtThePollAfterTheScan", false, 1, Step::PollAfter},
    {"AlipayShownAtThePollAfterTheScan", true, 1, Step::PollAfter},
    // The customer's code waits for the customer to confirm on the phone.
    {"WeChatCodeAtThePollBeforeTheConfirmation", false, 2, Step::PollBefore},
    {"AlipayCodeAtThePollAfterTheConfirmation", true, 2, Step::PollAfter},
    {"WeChatCodeAtThePaidRow", false, 2, Step::PaidRow},
    {"AlipayShownAtThePaidRow", true, 1, Step::PaidRow},
};

// Takes the store's lock on its own thread when asked and keeps it until told.
class LockHolder {
public:
    ~LockHolder() { Release(); }
    void Take() {
        std::unique_lock<std::mutex> lock(mu_);
        if (thread_.joinable()) return;
        thread_ = std::thread([this] {
            platform::NamedMutex store("buginfo");
            const auto r = store.Wait(10s);
            std::unique_lock<std::mutex> l(mu_);
            held_ = r == platform::WaitResult::Signaled || r == platform::WaitResult::Abandoned;
            changed_.notify_all();
            changed_.wait(l, [this] { return done_; });
            if (held_) store.Release();
        });
        changed_.wait_for(lock, 10s, [this] { return held_; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            done_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mu_;
    std::condition_variable changed_;
    bool held_ = false, done_ = false;
    std::thread thread_;
};

class QrKillRig : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        UseNewOrder("O1");
        SetCounts({{"WeiXinPay", "3"}, {"AliPay", "2"}, {"CashPay", "1"}});
        fe->script("8014", sim::Reply{R"({"RetCode":"00","ContractData":[{"Status":"1"}]})"});
        ASSERT_EQ(gate.Load(SUITE_BIN_DIR "/bankgate.so"), platform::ModuleError::Ok);
    }
    static const char* Wallet(bool alipay) { return alipay ? "AL001" : "wx001"; }
    // The host's answer (after the customer scanned the order's code, with
    // `scanFirst`), then `after` on the server's thread, the answer not yet sent.
    sim::Script Answer(const std::function<void(const std::string& order)>& after, bool scanFirst = false) {
        sim::Script s = host.For();
        s.builder = [this, inner = s.builder, after, scanFirst](const sim::RecordedRequest& r, const Json::Value& m) {
            const sim::QrRequest q = sim::OpenQrRequest(m["TransDataReq"].asString());
            const bool alipay = q.payType == "2000";
            const std::size_t at = q.kind == "000300" || q.kind == "000500" || (q.kind == "000100" && alipay) ? 2 : 1;
            const std::string order = q.ok && q.fields.size() > at ? q.fields[at] : std::string();
            if (scanFirst) host.Scan(order);
            Json::Value v = inner(r, m);
            after(order);
            return v;
        };
        s.times = 1;
        return s;
    }
    // Every order the front end made, in order.
    std::vector<std::string> Orders() const {
        std::vector<std::string> out;
        for (const auto& r : fe->requests()) {
            Json::Value v;
            if (r.transType == "1001" && ParseJsonText(r.replyJson, v) && !v["CYOrderNo"].asString().empty())
                out.push_back(v["CYOrderNo"].asString());
        }
        return out;
    }
    // The form in a process of its own on this folder, killed once `reached`.
    std::string KillWhen(const KillCase& c, const std::function<bool()>& reached) {
        const std::filesystem::path tmp = dir.path() / "child-tmp";
        std::filesystem::create_directories(tmp);
        // What the killed process leaves in its temporary folders goes with this test's.
        testkit::ScopedEnv tmpEnv("TMPDIR", tmp.string());
        testkit::ScopedEnv folder(kChildFolder, dir.str());
        testkit::ScopedEnv url(kChildUrl, fe->url());
        testkit::ScopedEnv page(kChildPage, std::string(1, c.alipay ? 'a' : 'w') + char('0' + c.mode));
        const std::string self = SUITE_TEST_DIR "/checkoutslip_qr_faults_test";
        return testkit::SpawnAndKillWhen(self, {self, "--gtest_filter=QrKillChild.PaysTheSale"}, reached, 30s);
    }
    static int ChildrenLeft() {
        int n = 0;
        const std::string me = std::to_string(::getpid());
        if (DIR* d = ::opendir("/proc")) {
            while (dirent* e = ::readdir(d)) {
                std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
                std::string pid, name, state, ppid;
                if (stat >> pid >> name >> state >> ppid && ppid == me) ++n;
            }
            ::closedir(d);
        }
        return n;
    }
    // The store whole, its lock free, no marks left.
    void ExpectStoreSettled() {
        EXPECT_TRUE(testkit::StoreIsWhole(dir.path() / "client.db"));
        platform::NamedMutex store("buginfo");
        const auto r = store.Wait(2s);
        EXPECT_TRUE(r == platform::WaitResult::Signaled || r == platform::WaitResult::Abandoned) << "the lock is free";
        if (r == platform::WaitResult::Signaled || r == platform::WaitResult::Abandoned) store.Release();
        CClientDb db;
        ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
        EXPECT_TRUE(clientdb::WalletMarks(db).empty()) << "a payment left marked";
    }
    // The host charged exactly one of the sale's orders, and that one alone is recorded paid.
    void ExpectLedgersAgree(bool alipay, int mode) {
        const std::vector<std::string> orders = Orders();
        int charged = 0;
        for (const std::string& o : orders) {
            EXPECT_LE(host.Charges(o), 1) << o << " charged twice";
            charged += host.Charges(o);
            const bool paid = OrderValue(o, "PayState") == "4";
            EXPECT_EQ(paid, host.Charges(o) == 1) << o << ": the host's ledger and ours differ";
            if (paid) {
                EXPECT_EQ(OrderValue(o, "PayWay"), alipay ? (mode == 1 ? "6" : "7") : (mode == 1 ? "4" : "5"));
            }
        }
        EXPECT_EQ(charged, 1) << "the sale was charged once";
    }
    // The same sale opened again and paid; the newest order's code is scanned when shown.
    bool PayAgain(bool alipay, int mode) {
        bool paid = false;
        const auto scan = [&] {
            const std::vector<std::string> orders = Orders();
            if (!orders.empty() && host.Shown(orders.back())) host.Scan(orders.back());
        };
        RunForm([&](CCertainPayDlg& f) { paid = PayOnPage(f, alipay, mode, gate, scan, 30s); });
        return paid;
    }

    sim::QrLedger host;
    platform::Module gate;
};

class QrPageKills : public QrKillRig, public ::testing::WithParamInterface<KillCase> {};

TEST_P(QrPageKills, KilledAtTheStepAndPaidAgain) {
    const KillCase& c = GetParam();
    const char* wallet = Wallet(c.alipay);
    constexpr auto kHold = 1000ms;  // a held answer: the kill lands while it waits
    std::atomic<bool> reached{false};
    LockHolder lock;
    const auto hold = [&](const std::string&) {
        reached = true;
        std::this_thread::sleep_for(kHold);
    };
    switch (c.step) {
        case Step::Order: {
            sim::Script late;
            late.delay = kHold;
            late.times = 1;
            fe->script("1001", late);
            break;
        }
        case Step::Request: {
            sim::Script lost = host.For();
            lost.delay = kHold;
            lost.drop = true;
            lost.times = 1;
            fe->script(wallet, lost);
            break;
        }
        case Step::Charged: fe->script(wallet, Answer(hold)); break;
        case Step::PollBefore:
        case Step::PollAfter:
            if (c.mode == 2) host.AwaitConfirmation();
            fe->script(wallet, Answer([](const std::string&) {}));
            fe->script(wallet, Answer(hold, c.step == Step::PollAfter));
            break;
        case Step::PaidRow:
            if (c.mode == 1) fe->script(wallet, Answer([](const std::string&) {}));
            fe->script(wallet, Answer([&](const std::string&) { lock.Take(); }, c.mode == 1));
            break;
    }
    host.Serve(*fe);

    auto answeredAt = Clock::time_point::max();
    const std::size_t wants = c.step == Step::PaidRow && c.mode == 1 ? 2 : 1;
    const auto killed = KillWhen(c, [&] {
        switch (c.step) {
            case Step::Order: return fe->requestCount("1001") > 0;
            case Step::Request: return fe->requestCount(wallet) > 0;
            case Step::PaidRow: {
                // The charge's answer has gone; the form then waits for the store.
                std::size_t answered = 0;
                for (const auto& r : fe->requests()) answered += r.transType == wallet && r.replyStatus != 0;
                if (answered >= wants && answeredAt == Clock::time_point::max()) answeredAt = Clock::now();
                return answeredAt != Clock::time_point::max() && Clock::now() >= answeredAt + 300ms;
            }
            default: return reached.load();
        }
    });
    ASSERT_EQ(killed, "");
    lock.Release();
    EXPECT_EQ(ChildrenLeft(), 0) << "a process of the form is left";
    const std::vector<std::string> before = Orders();
    const bool chargedBefore = !before.empty() && host.Charges(before.back()) == 1;
    EXPECT_EQ(chargedBefore, c.step == Step::Charged || c.step == Step::PollAfter || c.step == Step::PaidRow);

    EXPECT_TRUE(PayAgain(c.alipay, c.mode)) << "the sale paid when opened again";
    if (chargedBefore) {
        EXPECT_EQ(Orders().size(), before.size()) << "a new order for a sale already charged";
    }
    ExpectLedgersAgree(c.alipay, c.mode);
    ExpectStoreSettled();
}

INSTANTIATE_TEST_SUITE_P(Steps, QrPageKills, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

// Killed with the charge's answer unread, then the lookup at the next opening
// is lost too: the person is told, no order is made, nothing is charged again;
// once the host answers, the sale is recorded paid with the first order.
TEST_F(QrKillRig, AnUnansweredLookupHoldsTheSaleUntilTheHostCanSay) {
    std::atomic<bool> reached{false};
    fe->script("wx001", Answer([&](const std::string&) {
        reached = true;
        std::this_thread::sleep_for(1000ms);
    }));
    sim::Script lost = host.For();
    lost.drop = true;
    lost.times = 1;
    fe->script("wx001", lost);
    host.Serve(*fe);
    ASSERT_EQ(KillWhen({"Held", false, 2, Step::Charged}, [&] { return reached.load(); }), "");
    const std::size_t orders = Orders().size();

    bool paid = true;
    RunForm([&](CCertainPayDlg& f) {
        CQrPayPage* page = &StartPayment(f, false, 2, gate);
        Window* edit = page->GetDlgItem(CQrPayPage::kCodeEdit);
        PumpMessagesUntil([&] { return !page->workerRunning() && page->m_nPayMode == 0; }, 10s);
        paid = page->m_bPaid;
        EXPECT_FALSE(edit->IsWindowVisible()) << "back to the choice of the way";
    });
    EXPECT_FALSE(paid);
    bool told = false;
    for (const auto& b : boxes) told |= b.text == "该订单上笔交易结果未知,请核实订单状态后再交易";
    EXPECT_TRUE(told);
    EXPECT_EQ(Orders().size(), orders) << "no order while the first one's outcome is unknown";

    EXPECT_TRUE(PayAgain(false, 2));
    EXPECT_EQ(Orders().size(), orders);
    ExpectLedgersAgree(false, 2);
    ExpectStoreSettled();
}

// The payment's answer lost, every query after it too, and the person leaves
// ("未查询到支付成功信息，是否放弃支付？" answered Yes): the order stays marked,
// and the next opening finds it paid.
TEST_F(QrKillRig, LeavingAfterAnUnansweredLastQueryIsLookedUpAtTheNextOpening) {
    // The payment charged and its answer cut; every request after it lost.
    sim::LinkFault cut;
    cut.cutAfter = 40;
    fe->script("AL001", Answer([](const std::string&) {}), cut);
    sim::Script lost;
    lost.drop = true;
    fe->script("AL001", lost);
    boxAnswer = [](const MessageBoxCall& b) {
        return b.text == "请确定用户是否支付完成？" ? IDCANCEL : b.text == "是否取消支付？" ? IDNO : IDYES;
    };
    bool paid = true;
    RunForm([&](CCertainPayDlg& f) {
        CQrPayPage* page = &StartPayment(f, true, 2, gate);
        // Leaving once the payment's steps are over: the last query is lost as well.
        Window* exit = page->GetDlgItem(CQrPayPage::kExit);
        PumpMessagesUntil([&] { return !page->workerRunning() && exit->IsWindowEnabled(); }, 20s);
        page->SendMessage(WM_COMMAND, CQrPayPage::kExit, 0);
        PumpMessagesUntil([&] { return f.endedByPage(); }, 10s);
        paid = page->m_bPaid;
    });
    EXPECT_FALSE(paid);
    bool asked = false;
    for (const auto& b : boxes) asked |= b.text == "未查询到支付成功信息，是否放弃支付？";
    EXPECT_TRUE(asked);
    const std::vector<std::string> orders = Orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(host.Charges(orders[0]), 1);
    EXPECT_NE(OrderValue(orders[0], "PayState"), "4");

    fe->clearScripts();
    fe->script("8014", sim::Reply{R"({"RetCode":"00","ContractData":[{"Status":"1"}]})"});
    host.Serve(*fe);
    EXPECT_TRUE(PayAgain(true, 2));
    EXPECT_EQ(Orders().size(), 1u) << "the charged order was found, none made";
    ExpectLedgersAgree(true, 2);
    ExpectStoreSettled();
}

// Killed once the host charged (the customer's code's answer unread, or the
// shown code's poll after the scan); opened again and killed while the
// lookup's query is out, and again once the lookup said paid but before the
// paid row is written. The third opening records the first order paid, once.
class QrLookupKills : public QrKillRig, public ::testing::WithParamInterface<KillCase> {};

TEST_P(QrLookupKills, KilledDuringTheLookupOfALeftPaymentThenPaidOnce) {
    const KillCase& c = GetParam();
    const char* wallet = Wallet(c.alipay);
    std::atomic<bool> reached{false};
    const auto hold = [&](const std::string&) {
        reached = true;
        std::this_thread::sleep_for(1000ms);
    };
    LockHolder lock;
    if (c.mode == 1) fe->script(wallet, Answer([](const std::string&) {}));  // the code shown
    fe->script(wallet, Answer(hold, c.mode == 1));  // the charge's answer, or the poll's after the scan
    fe->script(wallet, Answer(hold));               // the lookup, answer held
    fe->script(wallet, Answer([&](const std::string&) { lock.Take(); }));  // the lookup answered paid
    host.Serve(*fe);
    const std::size_t charged = c.mode == 1 ? 2 : 1;  // wallet requests up to the charge
    ASSERT_EQ(KillWhen(c, [&] { return reached.load(); }), "");
    const std::vector<std::string> orders = Orders();
    ASSERT_EQ(orders.size(), 1u);
    ASSERT_EQ(host.Charges(orders[0]), 1);
    ASSERT_EQ(fe->requestCount(wallet), charged);

    reached = false;
    ASSERT_EQ(KillWhen(c, [&] { return reached.load(); }), "");
    EXPECT_EQ(fe->requestCount(wallet), charged + 1);

    // The lookup's answer has gone; the form then waits for the store.
    auto answeredAt = Clock::time_point::max();
    ASSERT_EQ(KillWhen(c, [&] {
                  std::size_t n = 0;
                  bool answered = false;
                  for (const auto& r : fe->requests())
                      if (r.transType == wallet && ++n == charged + 2) answered = r.replyStatus != 0;
                  if (answered && answeredAt == Clock::time_point::max()) answeredAt = Clock::now();
                  return answeredAt != Clock::time_point::max() && Clock::now() >= answeredAt + 300ms;
              }),
              "");
    lock.Release();
    EXPECT_EQ(ChildrenLeft(), 0) << "a process of the form is left";
    EXPECT_EQ(fe->requestCount(wallet), charged + 2);
    EXPECT_NE(OrderValue(orders[0], "PayState"), "4") << "the paid row was never written";

    EXPECT_TRUE(PayAgain(c.alipay, c.mode));
    EXPECT_EQ(Orders(), orders) << "a new order for a sale already charged";
    ExpectLedgersAgree(c.alipay, c.mode);
    ExpectStoreSettled();
}

const KillCase kLookupKills[] = {
    {"WeChatCode", false, 2, Step::Charged},
    {"AlipayShown", true, 1, Step::PollAfter},
};

INSTANTIATE_TEST_SUITE_P(Lookup, QrLookupKills, ::testing::ValuesIn(kLookupKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

struct LateCase {
    const char* name;
    bool alipay;
    int mode;            // 2: the charge's answer is late; 1: a poll's answer after the scan
    bool leaves = false;  // the query after it late too: the person gives the payment up
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

const LateCase kLate[] = {
    {"WeChatCodeCharged", false, 2},
    {"AlipayCodeCharged", true, 2},
    {"WeChatShownPollAfterTheScan", false, 1},
    {"AlipayShownPollAfterTheScan", true, 1},
    {"WeChatCodeChargedAndQueriedLateThenLeft", false, 2, true},
};

class QrLateAnswers : public QrKillRig, public ::testing::WithParamInterface<LateCase> {
protected:
    // Each wallet post, the bank gate's and the page's own, waits 3 s.
    testkit::ScopedEnv gateWait_{"SUITE_BANKGATE_WAIT_SCALE", "0.1"};
    testkit::ScopedEnv pageWait_{"SUITE_CHECKOUTSLIP_WAIT_SCALE", "0.1"};
};

// The answer comes after the caller's wait ran out: the page's next query
// reads its own answer and finds the charge, so the sale is recorded paid in
// the same opening, with the order the host charged. When that query is late
// as well and the person leaves, the next opening's lookup finds the charge.
TEST_P(QrLateAnswers, AnAnswerAfterTheWaitIsNotTakenForTheNext) {
    const LateCase& c = GetParam();
    const char* wallet = Wallet(c.alipay);
    // Past the 3 s wait by a second; the first late request's arrival is kept.
    std::atomic<Clock::rep> lateAt{0};
    const auto late = [&](const std::string&) {
        Clock::rep none = 0;
        lateAt.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        std::this_thread::sleep_for(4000ms);
    };
    if (c.mode == 1) fe->script(wallet, Answer([](const std::string&) {}));
    fe->script(wallet, Answer(late, c.mode == 1));
    if (c.leaves) fe->script(wallet, Answer(late));
    host.Serve(*fe);
    boxAnswer = [](const MessageBoxCall& b) { return b.text == "请确定用户是否支付完成？" ? IDCANCEL : IDYES; };
    bool paid = false;
    RunForm([&](CCertainPayDlg& f) {
        CQrPayPage* page = &StartPayment(f, c.alipay, c.mode, gate);
        const auto done = [&] { return (page->m_bPaid && !page->workerRunning()) || f.endedByPage(); };
        const auto until = Clock::now() + 15s;
        while (!done() && Clock::now() < until) {
            PumpMessagesUntil(done, 20ms);
            if (!f.endedByPage() && page->timerRunning() && !page->workerRunning()) page->CountdownTick();
        }
        paid = page->m_bPaid;
    });
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          Clock::now() - Clock::time_point(Clock::duration(lateAt.load())))
                          .count();
    std::printf("%s: %s in %lld ms after %zu wallet requests\n", c.name, paid ? "paid" : "left",
                static_cast<long long>(took), fe->requestCount(wallet));
    EXPECT_EQ(paid, !c.leaves);
    // The late request, then the one query that found the charge (or was late too).
    EXPECT_EQ(fe->requestCount(wallet), c.mode == 1 ? 3u : 2u);
    // From the late request on, each late request costs its 3 s wait, no more.
    EXPECT_LT(took, (c.leaves ? 6000 : 3000) + 3000) << "the page waited past its own waits";
    const std::vector<std::string> orders = Orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(host.Charges(orders[0]), 1);
    if (c.leaves) {
        EXPECT_NE(OrderValue(orders[0], "PayState"), "4");
        EXPECT_TRUE(PayAgain(c.alipay, c.mode)) << "the left payment found at the next opening";
        EXPECT_EQ(Orders(), orders) << "a new order for a sale already charged";
    }
    ExpectLedgersAgree(c.alipay, c.mode);
    ExpectStoreSettled();
}

INSTANTIATE_TEST_SUITE_P(Waits, QrLateAnswers, ::testing::ValuesIn(kLate),
                         [](const ::testing::TestParamInfo<LateCase>& i) { return std::string(i.param.name); });

}  // namespace

// The cashier control's plain bank-card sale against a faulty bank host and a
// faulty pad: one sale per fault at the day's sign-on, the sale request, the
// order query that settles a sale left without answer, the print-state upload
// and the pad's card, PIN, MAC and print commands. After each case the page's
// result is the one the control gives for that step within its waits, the
// host's approvals and the page agree as the row says, the port is free and
// the next sale on the same pad goes through.
#include <set>

#include "card_faults.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPaid = "http://shop/r?result=success&order=ORD001";
constexpr const char* kFailed = "http://shop/r?result=fail&order=ORD001";

enum class At { Host, Pad };

// How the host's approvals and the page stand after a case.
enum class Ledger {
    Agree,  // paid with one approval, or failed with none
    Held,   // the sale's answer and the query's were both lost: the page failed, told the
            // outcome is unknown, and the same order sent again is settled by the query
};

using F = sim::BankHostFault;

struct FaultCase {
    const char* name;
    At at;
    HostFault host, then;  // `then`: a second request of another type meets its own fault
    const char* code;      // the pad's command
    const char* pad;       // the pad's fault script
    int padTimes;          // pad commands of that code that meet it
    bool enc;              // full-encryption mode
    const char* page;
    Ledger ledger;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

HostFault Fault(int type, F f, std::size_t cut = 0) {
    return {type, f, cut, "000", false};
}
HostFault Silent(int type) {
    return {type, F::None, 0, "000", true};
}

const FaultCase kCases[] = {
    {"SignOnHungUp", At::Host, Fault(10, F::Close), kNoFault, nullptr, nullptr, 0, false, kFailed, Ledger::Agree},
    {"SignOnCut", At::Host, Fault(10, F::Cut, 30), kNoFault, nullptr, nullptr, 0, false, kFailed, Ledger::Agree},
    {"SignOnGarbled", At::Host, Fault(10, F::Garbled), kNoFault, nullptr, nullptr, 0, false, kFailed, Ledger::Agree},
    {"SignOnTwice", At::Host, Fault(10, F::Twice), kNoFault, nullptr, nullptr, 0, false, kPaid, Ledger::Agree},
    {"SignOnSilent", At::Host, Silent(10), kNoFault, nullptr, nullptr, 0, false, kFailed, Ledger::Agree},
    // A sale whose answer never arrives whole is settled by the order query at once.
    {"SaleHungUp", At::Host, Fault(19, F::Close), kNoFault, nullptr, nullptr, 0, false, kPaid, Ledger::Agree},
    {"SaleHeadOnly", At::Host, Fault(19, F::Cut, 20), kNoFault, nullptr, nullptr, 0, false, kPaid, Ledger::Agree},
    {"SaleCut", At::Host, Fault(19, F::Cut, 120), kNoFault, nullptr, nullptr, 0, false, kPaid, Ledger::Agree},
    {"SaleSilent", At::Host, Silent(19), kNoFault, nullptr, nullptr, 0, false, kFailed, Ledger::Agree},
    {"SaleRefusedCut", At::Host, {19, F::Cut, 120, "051", false}, kNoFault, nullptr, nullptr, 0, false, kFailed,
     Ledger::Agree},
    {"SaleGarbled", At::Host, Fault(19, F::Garbled), kNoFault, nullptr, nullptr, 0, false, kPaid, Ledger::Agree},
    {"SaleTwice", At::Host, Fault(19, F::Twice), kNoFault, nullptr, nullptr, 0, false, kPaid, Ledger::Agree},
    {"SaleSplit", At::Host, Fault(19, F::Split), kNoFault, nullptr, nullptr, 0, false, kPaid, Ledger::Agree},
    // Answered after the control stopped waiting: the query finds the sale;
    // the late answer on the old link is read by no one.
    {"SaleAfterTheWait", At::Host, AfterTheWait(19), kNoFault, nullptr, nullptr, 0, false, kPaid, Ledger::Agree},
    {"SaleAndQueryHungUp", At::Host, Fault(19, F::Close), Fault(14, F::Close), nullptr, nullptr, 0, false, kFailed,
     Ledger::Held},
    {"SaleCutQuerySilent", At::Host, Fault(19, F::Cut, 120), Silent(14), nullptr, nullptr, 0, false, kFailed,
     Ledger::Held},
    {"SaleHungUpQueryGarbled", At::Host, Fault(19, F::Close), Fault(14, F::Garbled), nullptr, nullptr, 0, false,
     kPaid, Ledger::Agree},
    {"EncSaleHungUp", At::Host, Fault(112, F::Close), kNoFault, nullptr, nullptr, 0, true, kPaid, Ledger::Agree},
    // Refused and cut: the query finds no such order.
    {"EncSaleRefusedCut", At::Host, {112, F::Cut, 40, "051", false}, kNoFault, nullptr, nullptr, 0, true, kFailed,
     Ledger::Agree},
    {"EncSaleAndQueryCut", At::Host, Fault(112, F::Close), Fault(114, F::Cut, 40), nullptr, nullptr, 0, true,
     kFailed, Ledger::Held},
    {"PrintStateHungUp", At::Host, Fault(18, F::Close), kNoFault, nullptr, nullptr, 0, false, kPaid, Ledger::Agree},
    {"PrintStateGarbled", At::Host, Fault(18, F::Garbled), kNoFault, nullptr, nullptr, 0, false, kPaid,
     Ledger::Agree},
    {"PrintStateSilent", At::Host, Silent(18), kNoFault, nullptr, nullptr, 0, false, kPaid, Ledger::Agree},
    {"PinTwice", At::Pad, kNoFault, kNoFault, "1007", "twice", 1, false, kPaid, Ledger::Agree},
    // A silent pad costs its scaled wait and the flow's own retries.
    {"CardSilentOnce", At::Pad, kNoFault, kNoFault, "1005", "silent", 1, false, kPaid, Ledger::Agree},
    {"CardSilent", At::Pad, kNoFault, kNoFault, "1005", "silent", 3, false, kFailed, Ledger::Agree},
    {"PinSilent", At::Pad, kNoFault, kNoFault, "1007", "silent", 3, false, kFailed, Ledger::Agree},
    {"MacSilent", At::Pad, kNoFault, kNoFault, "1009", "silent", 1, false, kFailed, Ledger::Agree},
};

struct CardFaults : FaultFlow, ::testing::WithParamInterface<FaultCase> {
    // A sale of the order; the full-encryption forms carry the order's MAC.
    std::string sale(const char* order = "ORD001") {
        std::vector<std::pair<int, std::string>> changes{{1, order}};
        if (GetParam().enc) changes.push_back({21, kOrderMac});
        return sell(changes);
    }
    // The reply carries no MAC: a garbled text field goes unnoticed, so an
    // approval counts whether or not its answer arrived whole.
    int approvals() const { return granted({19, 112}); }
};

TEST_P(CardFaults, OneSaleMeetsTheFault) {
    const FaultCase& c = GetParam();
    if (c.enc) fullEncryption();
    place(c.host);
    place(c.then);
    if (c.at == At::Pad) {
        const auto s = sim::parseTerminalFault(c.pad);
        ASSERT_TRUE(s) << c.pad;
        for (int i = 0; i < c.padTimes; ++i) pad.script(c.code, *s);
    }
    const auto t0 = std::chrono::steady_clock::now();
    const std::string page = sale();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(page, c.page);
    EXPECT_LT(took, 45s) << "the control's waits are scaled";

    const int approved = approvals();
    EXPECT_LE(approved, 1) << "the card was charged twice";
    const bool paid = page == kPaid;
    if (c.ledger == Ledger::Agree) {
        EXPECT_EQ(paid, approved == 1) << "approvals " << approved << ", " << page;
    } else {
        EXPECT_EQ(approved, 1);
        EXPECT_TRUE(shown(c.enc ? "T28 银行没有返回信息,交易结果未知,请核实订单状态"
                                : "银行没有返回信息,交易结果未知,请核实订单状态"))
            << "the page is told the outcome is unknown";
    }

    codec::CComPortLock lock;
    ASSERT_EQ(lock.Map("LFT_PAY"), 0);
    EXPECT_EQ(lock.GetState(), codec::kPortFree) << "the port is given back";
    // Whatever the fault left on the line, the next sale goes through; a held
    // order sent again is settled by the query, not charged a second time.
    for (const HostFault& f : {c.host, c.then})
        if (f.type) host.script(f.type, sim::BankHostScript{});
    host.script(19, sim::BankHostScript{});
    pad.clear();
    pad.clearScripts();
    if (c.ledger == Ledger::Held) {
        EXPECT_EQ(sale(), kPaid);
        EXPECT_EQ(approvals(), 1) << "the held order was charged again";
    }
    EXPECT_EQ(sale("ORD002"), "http://shop/r?result=success&order=ORD002");
}

// The sale of the alternative amount, its answer lost: the host charged
// another amount than the order's, and the query that settles the sale takes
// it as the sale would have.
TEST_F(FaultFlow, AnAlternativeAmountSaleWhoseAnswerWasLostIsFoundByItsOrder) {
    sim::BankHostScript other;
    other.amount = "000000009900";
    other.fault = sim::BankHostFault::Close;
    host.script(19, other);
    EXPECT_EQ(run("9", {{11, "AMT:%amount%"}}), kPaid);
    EXPECT_EQ(granted({19}), 1);
    EXPECT_EQ(ofType(14).size(), 1u) << "settled by the query";
    EXPECT_EQ(pad.printed().size(), 1u) << "the voucher of the host's amount";
}

INSTANTIATE_TEST_SUITE_P(Control, CardFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

}  // namespace

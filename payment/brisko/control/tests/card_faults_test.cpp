// The cashier control's plain bank-card sale against a faulty bank host and a
// faulty pad: one sale per fault at the day's sign-on, the sale request, the
// print-state upload and the pad's card, PIN and print commands. After each
// case the page's result is the one the control gives for that step within
// its waits, the host's approvals and the page agree as the row says, the
// port is free and the next sale on the same pad goes through.
#include <set>

#include "card_flow_fixture.h"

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
    Lost,   // the host approved, the answer never arrived whole, the page says failed:
            // the control has no reversal or unknown outcome of its own
};

struct FaultCase {
    const char* name;
    At at;
    int type;           // the host's request type
    const char* code;   // or the pad's command
    sim::BankHostFault fault;
    std::size_t cutAfter;
    const char* pad;    // the pad's fault script
    const char* page;
    Ledger ledger;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

using F = sim::BankHostFault;

const FaultCase kCases[] = {
    {"SignOnHungUp", At::Host, 10, nullptr, F::Close, 0, nullptr, kFailed, Ledger::Agree},
    {"SignOnCut", At::Host, 10, nullptr, F::Cut, 30, nullptr, kFailed, Ledger::Agree},
    {"SignOnGarbled", At::Host, 10, nullptr, F::Garbled, 0, nullptr, kFailed, Ledger::Agree},
    {"SignOnTwice", At::Host, 10, nullptr, F::Twice, 0, nullptr, kPaid, Ledger::Agree},
    {"SaleHungUp", At::Host, 19, nullptr, F::Close, 0, nullptr, kFailed, Ledger::Lost},
    {"SaleHeadOnly", At::Host, 19, nullptr, F::Cut, 20, nullptr, kFailed, Ledger::Lost},
    {"SaleCut", At::Host, 19, nullptr, F::Cut, 120, nullptr, kFailed, Ledger::Lost},
    {"SaleGarbled", At::Host, 19, nullptr, F::Garbled, 0, nullptr, kPaid, Ledger::Agree},
    {"SaleTwice", At::Host, 19, nullptr, F::Twice, 0, nullptr, kPaid, Ledger::Agree},
    {"SaleSplit", At::Host, 19, nullptr, F::Split, 0, nullptr, kPaid, Ledger::Agree},
    {"PrintStateHungUp", At::Host, 18, nullptr, F::Close, 0, nullptr, kPaid, Ledger::Agree},
    {"PrintStateGarbled", At::Host, 18, nullptr, F::Garbled, 0, nullptr, kPaid, Ledger::Agree},
    {"PinTwice", At::Pad, 0, "1007", F::None, 0, "twice", kPaid, Ledger::Agree},
};

struct CardFaults : CardFlow, ::testing::WithParamInterface<FaultCase> {};

TEST_P(CardFaults, OneSaleMeetsTheFault) {
    const FaultCase& c = GetParam();
    if (c.at == At::Host) {
        sim::BankHostScript s;
        s.fault = c.fault;
        s.cutAfter = c.cutAfter;
        host.script(c.type, s);
    } else {
        const auto s = sim::parseTerminalFault(c.pad);
        ASSERT_TRUE(s) << c.pad;
        pad.script(c.code, *s);
    }
    const auto t0 = std::chrono::steady_clock::now();
    const std::string page = sell();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(page, c.page);
    EXPECT_LT(took, 45s) << "the control's waits are scaled";

    // The reply carries no MAC: a garbled text field goes unnoticed, so an
    // approval counts whether or not its answer arrived whole.
    int approved = 0;
    for (const auto& r : ofType(19)) approved += r.answerResult == "000";
    EXPECT_LE(approved, 1) << "the card was charged twice";
    const bool paid = page == kPaid;
    if (paid) {
        EXPECT_EQ(approved, 1) << "paid without the host's approval";
    }
    EXPECT_EQ(paid == (approved == 1) ? Ledger::Agree : Ledger::Lost, c.ledger)
        << "approvals " << approved << ", " << page;

    codec::CComPortLock lock;
    ASSERT_EQ(lock.Map("LFT_PAY"), 0);
    EXPECT_EQ(lock.GetState(), codec::kPortFree) << "the port is given back";
    // Whatever the fault left on the line, the next sale goes through.
    host.script(c.type ? c.type : 19, sim::BankHostScript{});
    pad.clear();
    pad.clearScripts();
    EXPECT_EQ(run("0", {{1, "ORD002"}}), "http://shop/r?result=success&order=ORD002");
}

INSTANTIATE_TEST_SUITE_P(Control, CardFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

}  // namespace

// The sale's order-state notification answered after the sale has returned
// and released its objects: the thread's late reply must find what it writes
// alive (run under AddressSanitizer in the sanitizer job). The card road's
// fake host shortens the protocol's pauses, so the wait ends before the reply.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "fake_host.h"
#include "prepaid/flows.h"
#include "sale/order_notify.h"
#include "sim/frontend_server.h"
#include "sim/prepaid_replies.h"
#include "sim/terminal_mac.h"

namespace pp = txncore::prepaid;
using namespace std::chrono_literals;

namespace {

// The terminal's MAC under the test MAC key the simulated front end also uses.
int SimMac(const unsigned char* d, int n, unsigned char* mac) {
    const std::vector<std::uint8_t> key = {0xD6, 0xE7, 0xF8, 0x09, 0x1A, 0x2B, 0x3C, 0x4D};
    const auto m = sim::x99Mac(key, std::vector<std::uint8_t>(d, d + n));
    std::memcpy(mac, m.data(), 8);
    return 1;
}
int Found() {
    return 1;
}
int Identity(TermIdentity* id) {
    std::memcpy(id->termNo, "12345678", 8);
    std::memcpy(id->type, "0005", 4);
    std::memcpy(id->version, "0102", 4);
    id->status = 1;
    return 1;
}

class Host final : public pp::PrepaidHost {
public:
    Host() {
        wrapped.owner = this;
        api_ = wrapped.saletest::FakeHost::pad();
        api_.sendgetmac = SimMac;
        pad_.findcomport = Found;
        pad_.GetTerInf = Identity;
    }
    txncore::sale::SaleHost& base() override { return wrapped; }
    const pp::PrepaidPad& pad() override { return pad_; }
    void prompt(const std::string&) override {}

    // The fake host with the simulator's MAC in its terminal link.
    struct Wrapped final : public saletest::FakeHost {
        Host* owner = nullptr;
        const txncore::sale::PadApi& pad() override { return owner->api_; }
    } wrapped;

private:
    txncore::sale::PadApi api_;
    pp::PrepaidPad pad_;
};

}  // namespace

TEST(PrepaidNotify, ALateReplyFindsItsBlockAfterTheSaleReleasedEverything) {
    sim::FrontEndServer fe;
    fe.script("3004", sim::Delay{1500ms}, sim::Times{1});
    Host host;
    host.wrapped.params["SignInDate"] = "20261203";  // the fake host's day
    host.wrapped.params["tpktak_8"] = std::string(48, 'A');
    const std::string url = fe.url();
    ASSERT_EQ(pp::CardIn(host, 1, 0, url.c_str(), "1234", "898440153990001", nullptr), 1);

    pp::SaleArgs a;
    a.cardNo = "622202123456789012";
    a.userName = "cashier";
    a.institutionNo = "00000000";
    a.url = url.c_str();
    const std::string params = "898440153990001|ORD0001|1234|0|127.0.0.1|9080|http://127.0.0.1/|M|305440157220105|"
                               "03055800|0| |0021| | | | |0|0| | |00000000|";
    a.sysParams = params.c_str();
    char code[4] = {};
    int length = 0;
    a.code3 = code;
    a.codeLength = &length;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(pp::StoredvalueSale(host, a), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1500ms);  // back before the reply
    EXPECT_FALSE(pp::CachedObjects());
    // A new payment takes the slot while the old notification still runs.
    ASSERT_EQ(pp::CardIn(host, 1, 0, url.c_str(), "99", "898440153990001", nullptr), 1);
    const auto n = fe.waitForTransType("3004", 5s);
    ASSERT_TRUE(n);
    txncore::sale::JoinOrderNotifyThreads();
    EXPECT_EQ(pp::DeleteStoredvalueVal(), 0);
}

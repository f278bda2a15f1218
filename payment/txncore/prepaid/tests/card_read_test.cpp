// The card-in's card read against a scripted terminal link: which track
// results are tried again and what the read ends with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "fake_host.h"
#include "prepaid/flows.h"

namespace pp = txncore::prepaid;

namespace {

class Host final : public pp::PrepaidHost {
public:
    txncore::sale::SaleHost& base() override { return fake; }
    const pp::PrepaidPad& pad() override { return pad_; }
    void prompt(const std::string&) override {}
    saletest::FakeHost fake;

private:
    pp::PrepaidPad pad_;
};

std::size_t Tries() {
    const auto& calls = saletest::Pad().calls;
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("track:", 0) == 0; }));
}

}  // namespace

TEST(PrepaidCardRead, EveryResultButCancelIsTriedThreeTimes) {
    const struct {
        std::deque<int> results;
        int outcome;
        std::size_t tries;
        const char* logged;
    } cases[] = {
        {{-2, 1}, 1, 2, "刷卡其他错误：-2"},
        {{-2, -2, -2}, -2, 3, "刷卡其他错误：-2"},
        {{-9, -7, 1}, 1, 3, "刷卡其他错误：-9"},
        {{-5, -3, -7}, -1, 3, "发送刷卡指令结束"},
        {{-6}, -1, 1, "发送刷卡指令结束"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.results.front()) + " first, " + std::to_string(c.results.size()) + " results");
        saletest::ResetPad();
        saletest::Pad().trackResults = c.results;
        Host host;
        txncore::TxnOrderRecord order{};
        txncore::TermIdentityEx id{};
        std::memcpy(id.terminalType, "0005", 4);  // no chip read
        pp::PrepaidContext ctx;
        char card[32] = {};
        EXPECT_EQ(pp::ReadPrepaidCardForCardIn(host, order, id, ctx, 0, card), c.outcome);
        EXPECT_EQ(Tries(), c.tries);
        EXPECT_TRUE(host.fake.logged(c.logged));
    }
}

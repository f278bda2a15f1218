#include <gtest/gtest.h>

#include <thread>

#include "delivered_db.h"
#include "remit_fixture.h"
#include "remitdesk/card_job.h"
#include "sim/stub_txncore.h"

using namespace remit;
using namespace std::chrono_literals;

namespace {

struct CardJobFixture : RemitFixture {
    sim::StubTxnCore stub{dir.path()};
    platform::Event terminal{platform::Event::Reset::Manual, true};
    std::vector<std::string> labels;
    std::vector<bool> waits;
    std::vector<std::string> reported;

    CardJobFixture() { stub.Script("RecordBlocks", 0); }

    void PassThrough(bool on) {
        ASSERT_EQ(clientdb::fixture::MakeParamStore(dir.path() / "brisko.sqlite",
                                                    {{"ApFte_2_8", on ? "Z1-TEST" : "A8"}}),
                  "");
    }
    std::unique_ptr<CardJob> Job(platform::Event* event) {
        CardJobHooks hooks;
        hooks.reportOrder = [this](const std::string& no) { reported.push_back(no); };
        hooks.setLabel = [this](int id, const std::string& t) {
            labels.push_back(std::to_string(id) + " " + t);
        };
        hooks.waiting = [this](bool w) { waits.push_back(w); };
        Pauses none{0ms, 0ms, 0ms};
        auto job = std::make_unique<CardJob>(ctx, event, hooks, none);
        job->SetOrder("K2026122712345678901", std::string(17, '|') + "dom|x", "12.50");
        job->SetLabelWindows(11, 12);
        return job;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& c : stub.Calls()) names.push_back(c.exportName);
        return names;
    }
};

}  // namespace

TEST_F(CardJobFixture, PassThroughSaleWithTheWholeNumberBlockJsonAndFlag) {
    PassThrough(true);
    ctx.m_dLargeAmountLimit = 12.50;
    stub.Script("POSP_Sale", 1);
    auto job = Job(&terminal);
    EXPECT_EQ(job->Run(1), 0);
    EXPECT_TRUE(terminal.IsSet());
    EXPECT_EQ(Names(), (std::vector<std::string>{"init_brisko", "POSP_Sale"}));
    EXPECT_EQ(stub.Calls("init_brisko")[0].args, "1.0.0.12|V1.0.0|0|11|12");
    const std::string args = stub.Calls("POSP_Sale")[0].args;
    EXPECT_EQ(args.substr(0, args.find("|{")), "cashier|" + fe.url() +
                                                   "|00000000|898440153990001|10000001|B2&2|000000001250|156|"
                                                   "K2026122712345678901/000000001250");
    EXPECT_NE(args.find("{\"OrderNo\":\"K2026122712345678901\",\"AddonDomain\":\"dom\",\"OrderOperator\":"
                        "\"cashier\",\"OrderType\":\"K\",\"OrderSrc\":\"C\",\"TotalPrice\":\"000000001250\"}|"
                        "K2026122712345678901/K/C/1/000000001250/000000001250/1|1"),
              std::string::npos)
        << args;
    EXPECT_EQ(reported, std::vector<std::string>{"K2026122712345678901"});
    EXPECT_EQ(labels, std::vector<std::string>{"8040 交易成功！"});
}

TEST_F(CardJobFixture, ANineIsReversedWithTheSameArgumentsAndTheFlagKeptPerDialog) {
    PassThrough(true);
    ctx.m_dLargeAmountLimit = 1000.00;
    stub.Script("POSP_Sale", 9);
    auto job = Job(&terminal);
    EXPECT_EQ(job->Run(1), 1);
    ASSERT_EQ(stub.Calls("POSP_reverse").size(), 1u);
    const std::string sale = stub.Calls("POSP_Sale")[0].args;
    EXPECT_EQ(stub.Calls("POSP_reverse")[0].args, sale.substr(0, sale.rfind('|')));
    EXPECT_EQ(sale.substr(sale.rfind('|')), "|0");  // 12.50 below the limit
    ctx.m_dLargeAmountLimit = 1.00;                 // computed once per dialog: stays 0
    EXPECT_EQ(job->Run(1), 1);
    const std::string again = stub.Calls("POSP_Sale")[1].args;
    EXPECT_EQ(again.substr(again.rfind('|')), "|0");
    EXPECT_TRUE(terminal.IsSet());
}

TEST_F(CardJobFixture, TraditionalRoadHandsTheOrderTextAndBracketsKeepAlive) {
    ctx.m_bPayWay[5] = 1;  // QShouYin
    stub.Script("do_brisko_sale", 1);
    auto job = Job(&terminal);
    EXPECT_EQ(job->Run(1), 0);  // no brisko.sqlite: the bank-card road
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"init_brisko", "StopLitAliv", "do_brisko_sale", "StartLitAliv"}));
    const std::string args = stub.Calls("do_brisko_sale")[0].args;
    EXPECT_NE(args.find("|00000000|" + fe.url() + "|" + std::string(17, '|') + "dom|x|0"), std::string::npos)
        << args;
}

TEST_F(CardJobFixture, NoEventFailsBeforeAnyTerminalCallAndAHeldEventCanBeGivenUp) {
    PassThrough(true);
    auto job = Job(nullptr);
    EXPECT_EQ(job->Run(1), -1);
    EXPECT_EQ(Names(), std::vector<std::string>{"init_brisko"});

    stub.ClearCalls();
    terminal.Clear();  // another terminal job holds it
    auto held = Job(&terminal);
    std::thread giveUp([&] {
        std::this_thread::sleep_for(300ms);
        held->Cancel();
    });
    EXPECT_EQ(held->Run(1), -1);
    giveUp.join();
    EXPECT_EQ(waits, (std::vector<bool>{true, false}));
    EXPECT_FALSE(terminal.IsSet());  // not ours to set
    EXPECT_TRUE(stub.Calls("POSP_Sale").empty());
}

// The core keeps its state (sessions, keep-alive, terminal monitor) from one
// payment to the next: the stand-in answers its calls in order only while it
// stays loaded.
TEST_F(CardJobFixture, TheCoreTheFirstPaymentLoadedServesTheNextDialogs) {
    PassThrough(true);
    stub.Script("POSP_Sale", 0);
    stub.Script("POSP_Sale", 1);
    EXPECT_EQ(Job(&terminal)->Run(1), 1);
    EXPECT_EQ(Job(&terminal)->Run(1), 0);
    EXPECT_EQ(stub.Calls("POSP_Sale").size(), 2u);
    EXPECT_EQ(stub.Calls("init_brisko").size(), 2u);
}

TEST_F(CardJobFixture, MissingCoreOrExportsAndBothReprints) {
    std::filesystem::remove(dir.path() / "txncore.so");
    auto job = Job(&terminal);
    EXPECT_EQ(job->Run(1), -1);
    EXPECT_EQ(job->Run(2), -1);

    sim::StubTxnCore again{dir.path()};
    again.Script("RecordBlocks", 0);
    PassThrough(true);
    again.Script("POSP_RePrint", 1);
    EXPECT_EQ(job->Run(2), 0);
    ASSERT_EQ(again.Calls("POSP_RePrint").size(), 1u);
    EXPECT_NE(again.Calls("POSP_RePrint")[0].args.find("|B2&2|000000|K2026122712345678901/12.50|"
                                                       "K2026122712345678901/K/C/1/12.50/12.50/1"),
              std::string::npos);
    EXPECT_TRUE(terminal.IsSet());
    PassThrough(false);
    again.Script("do_brisko_reprint", 0);
    EXPECT_EQ(job->Run(2), 1);
    EXPECT_NE(again.Calls("do_brisko_reprint")[0].args.find("|K2026122712345678901|898440153990001"),
              std::string::npos);
}

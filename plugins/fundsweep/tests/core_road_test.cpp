// One collection through the real payment core: txncore.so and padlink.so in
// the program folder, the terminal simulator on a pseudo-terminal and the
// front end with the fund ledger on loopback, on the bank-card sale road.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "delivered_db.h"
#include "fund_peer.h"
#include "fundsweep/collection.h"
#include "platform/module.h"
#include "posp_program.h"
#include "remitdesk/card_job.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

using namespace std::chrono_literals;

TEST(FundCoreRoad, CollectionThroughTheRealCore) {
    testkit::TempDir dir{"fundsweep-core"};
    sim::TerminalSim pad{sim::Protocol::Plain};
    FundPeer fe;
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
    testkit::ScopedEnv printer{"SUITE_PRINTER", (dir.path() / "ticket.raw").string()};
    testkit::ScopedEnv lock{"SUITE_PORT_LOCK_NAME", "FUNDSWEEP_TEST_" + std::to_string(::getpid())};
    pospt::MakeProgramFolder(dir.path(), {"txncore.so", "padlink.so"});
    std::filesystem::create_directories(dir.path() / "log");
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
    pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});

    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strUrl = ctx.m_strDownUrl = fe.url();
    ctx.m_strUserId = "op1";
    ctx.m_strInstNo = "00000000";
    ctx.m_strMerchNo = "898440153990001";
    ctx.m_strTermNo = "ABCDEFGH";
    g_pubdata = &ctx;
    ClearPublicData();

    fund::MerchantAccountInfo account;
    std::string error;
    ASSERT_EQ(fund::LoadMerchantAccount(account, error), 0) << error;
    fund::FeeQuote quote;
    ASSERT_EQ(fund::RequestFee7015({"100", "资金归集", "", "", false}, account, quote, error), 0) << error;
    fund::CollectionOrder order;
    ASSERT_EQ(fund::CreateOrder7017(quote.tradAmount, quote.rate, "", order, error), 0) << error;

    remit::CardJob job(ctx, nullptr, {}, remit::Pauses{0ms, 0ms, 0ms});
    job.SetSaleOnly(true);
    job.SetOrder(order.orderNo, order.printData, quote.tradAmount);
    EXPECT_EQ(job.Run(1), 0);
    EXPECT_FALSE(job.passThrough());
    EXPECT_GE(fe.count("3001"), 1);
    EXPECT_EQ(fund::RecordCollection(ctx, order.orderNo, quote.tradAmount), 0);
    fund::OrderDetail detail;
    EXPECT_EQ(fund::QueryDetail7013(order.orderNo, detail, error), 0) << error;
    EXPECT_FALSE(detail.cardNo.empty());

    WaitForBackgroundRequests();
    platform::Module core;
    if (core.Load(dir.path() / "txncore.so") == platform::ModuleError::Ok) pospt::ReleaseCore(core);
    g_pubdata = nullptr;
}

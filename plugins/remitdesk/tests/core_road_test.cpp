// One payout paid through the real payment core: txncore.so and padlink.so in
// the program folder, the Landi terminal simulator on a pseudo-terminal and
// the front-end simulator on loopback, on the pass-through road.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "delivered_db.h"
#include "platform/event.h"
#include "platform/module.h"
#include "posp_frontend.h"
#include "posp_program.h"
#include "remitdesk/card_job.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(RemitCoreRoad, PassThroughPayoutThroughTheRealCore) {
    testkit::TempDir dir{"remitdesk-core"};
    sim::TerminalSim pad{sim::Protocol::Landi};
    pospt::FrontEnd fe;
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
    testkit::ScopedEnv lock{"SUITE_PORT_LOCK_NAME", "REMITDESK_TEST_" + std::to_string(::getpid())};
    pospt::MakeProgramFolder(dir.path(), {"txncore.so", "padlink.so"});
    fs::create_directories(dir.path() / "log");
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
    ASSERT_EQ(clientdb::fixture::MakeParamStore(dir.path() / "brisko.sqlite", {{"ApFte_2_8", "Z1"}}), "");
    pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
    pad.script("9003", pospt::Step(2, "TERM-PACKET-1"));
    pad.script("9003", pospt::Step(3));

    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strUrl = ctx.m_strDownUrl = fe.url();
    ctx.m_strUserId = "op1";
    ctx.m_strInstNo = "00000000";
    ctx.m_strMerchNo = "123456789012345";
    ctx.m_strTermNo = "ABCDEFGH";
    g_pubdata = &ctx;
    platform::Event terminal{platform::Event::Reset::Manual, true};
    remit::CardJob job(ctx, &terminal, {}, remit::Pauses{0ms, 0ms, 0ms});
    job.SetOrder("K2026122712345678901", "", "12.50");
    EXPECT_EQ(job.Run(1), 0);
    EXPECT_TRUE(job.passThrough());
    EXPECT_TRUE(terminal.IsSet());
    const auto relays = fe.requests("4001");
    ASSERT_FALSE(relays.empty());
    EXPECT_EQ(relays[0].message["CYOrderNo"].asString(), "K2026122712345678901");
    WaitForBackgroundRequests();
    platform::Module core;
    if (core.Load(dir.path() / "txncore.so") == platform::ModuleError::Ok) pospt::ReleaseCore(core);
    g_pubdata = nullptr;
}

// The reprint through the real payment core: txncore.so and padlink.so in the
// program folder, the Landi terminal simulator on a pseudo-terminal and the
// front-end simulator on loopback, on the pass-through ("Z1") road.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "delivered_db.h"
#include "orderdetail/reprint.h"
#include "platform/event.h"
#include "platform/module.h"
#include "posp_frontend.h"
#include "posp_program.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The terminal and front-end simulators are built before the core starts, because their device
// path and address go into the environment and the context that it is started with.
TEST(DetailCoreReprint, PassThroughReprintThroughTheRealCore) {
    testkit::TempDir dir{"orderdetail-core"};
    sim::TerminalSim pad{sim::Protocol::Landi};
    pospt::FrontEnd fe;
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
    // The process id in the lock name gives each test process its own lock, so parallel runs do
    // not contend for one name.
    testkit::ScopedEnv lock{"SUITE_PORT_LOCK_NAME", "ORDERDETAIL_TEST_" + std::to_string(::getpid())};
    pospt::MakeProgramFolder(dir.path(), {"txncore.so", "padlink.so"});
    fs::create_directories(dir.path() / "log");
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
    pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});

    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strUrl = ctx.m_strDownUrl = fe.url();
    // g_pubdata points at a local here, so it is set back to null at the end, before ctx is
    // destroyed.
    g_pubdata = &ctx;
    platform::Module core;
    ASSERT_TRUE(pospt::StartCore(core, dir.path()));

    clientdb::OrderWithGoods order;
    std::strcpy(order.amount, "12.34");
    std::strcpy(order.MarketPrice, "8");
    // The job only points at this record, so it has to stay alive until RunReprint returns.
    const orderdetail::ReprintRecord record = orderdetail::MakeReprintRecord("A200", order);
    orderdetail::ReprintJob job;
    job.z1 = true;
    job.keepAlive = true;
    job.hostUser = "op1";
    job.hostUrl = fe.url();
    job.hostMerch = "123456789012345";
    job.hostTerm = "ABCDEFGH";
    job.record = &record;
    // A manual-reset event stays set until code resets it, so finding it set after the call shows
    // that the terminal was not left claimed.
    platform::Event terminal{platform::Event::Reset::Manual, true};
    const auto outcome = orderdetail::RunReprint([&](const char* name) { return core.Find(name); }, &terminal, job, 0ms);
    EXPECT_EQ(outcome.kind, orderdetail::ReprintOutcome::Printed) << outcome.text;
    EXPECT_TRUE(terminal.IsSet()) << "the terminal given back";
    const auto relays = fe.requests("4001");
    // This check is fatal because relays[0] is read next, and an empty list would put that read
    // out of bounds.
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_EQ(sim::decodeRelayRequest(relays[0].packet).transType, "0022");
    EXPECT_EQ(pad.landiRequests("1030").size(), 1u) << "printed on the terminal";

    // Background requests are waited for first, as they may still need the core and the context
    // that the next two lines take away.
    WaitForBackgroundRequests();
    pospt::ReleaseCore(core);
    g_pubdata = nullptr;
}

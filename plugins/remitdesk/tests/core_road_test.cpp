// One payout paid through the real payment core: txncore.so and padlink.so in
// the program folder, the Landi terminal simulator on a pseudo-terminal and
// the front-end simulator on loopback, on the pass-through road.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/event.h"
#include "platform/module.h"
#include "posp_frontend.h"
#include "posp_program.h"
#include "remitdesk/books.h"
#include "remitdesk/card_job.h"
#include "remitdesk/local_data.h"
#include "remitdesk/single_payout.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The program folder with the real core and the pad link, the terminal
// simulator on a pseudo-terminal, the front end, and the host record.
struct CoreRoad : ::testing::Test {
    testkit::TempDir dir{"remitdesk-core"};
    sim::TerminalSim pad{sim::Protocol::Landi};
    pospt::FrontEnd fe;
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
    testkit::ScopedEnv lock{"SUITE_PORT_LOCK_NAME", "REMITDESK_TEST_" + std::to_string(::getpid())};
    HostContext ctx;
    platform::Event terminal{platform::Event::Reset::Manual, true};
    void SetUp() override {
        pospt::MakeProgramFolder(dir.path(), {"txncore.so", "padlink.so"});
        fs::create_directories(dir.path() / "log");
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        ASSERT_EQ(clientdb::fixture::MakeParamStore(dir.path() / "brisko.sqlite", {{"ApFte_2_8", "Z1"}}), "");
        pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
        pad.script("9003", pospt::Step(2, "TERM-PACKET-1"));
        pad.script("9003", pospt::Step(3));
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUrl = ctx.m_strDownUrl = fe.url();
        ctx.m_strUserId = "op1";
        ctx.m_strInstNo = "00000000";
        ctx.m_strMerchNo = "123456789012345";
        ctx.m_strTermNo = "ABCDEFGH";
        g_pubdata = &ctx;
    }
    void TearDown() override {
        WaitForBackgroundRequests();
        platform::Module core;
        if (core.Load(dir.path() / "txncore.so") == platform::ModuleError::Ok) pospt::ReleaseCore(core);
        g_pubdata = nullptr;
    }
};

}  // namespace

TEST_F(CoreRoad, PassThroughPayoutThroughTheRealCore) {
    remit::CardJob job(ctx, &terminal, {}, remit::Pauses{0ms, 0ms, 0ms});
    job.SetOrder("K2026122712345678901", "", "12.50");
    EXPECT_EQ(job.Run(1), 0);
    EXPECT_TRUE(job.passThrough());
    EXPECT_TRUE(terminal.IsSet());
    const auto relays = fe.requests("4001");
    ASSERT_FALSE(relays.empty());
    EXPECT_EQ(relays[0].message["CYOrderNo"].asString(), "K2026122712345678901");
}

// A single payout as a new user makes it: the fee quoted, the order created
// and kept unpaid, confirmed for printing, paid through the real core on the
// pass-through road, marked paid and the payee kept in the book.
TEST_F(CoreRoad, SinglePayoutQuotedCreatedConfirmedAndPaidThroughTheRealCore) {
    auto ok = [](const std::string& type, std::function<void(Json::Value&)> more) {
        return [type, more](const Json::Value& m) {
            Json::Value v = pospt::FrontEnd::defaultReply("7000", m);
            v["RetCode"] = type + "_00";
            if (more) more(v);
            return v;
        };
    };
    fe.reply("7000", ok("7000", {}));
    fe.reply("7006", ok("7006", [](Json::Value& v) {
                 v["Rate"] = "2.00";
                 v["TradeAmount"] = "102.00";
             }));
    fe.reply("7003", ok("7003", [](Json::Value& v) { v["OrderNo"] = "K2026122712345678902"; }));
    fe.reply("7009", ok("7009", [](Json::Value& v) { v["PrintData"] = "123456789012345|K2026122712345678902|10220|"; }));

    remit::PayoutForm form;
    form.payeeName = "张三";
    form.account = "6222020200112233445";
    form.bankKind = "102";
    form.bankKindText = "中国工商银行";
    form.provId = "44";
    form.cityId = "5820";
    form.branchKey = "102585000011";
    form.branchText = "工商银行珠海分行";
    form.amount = "100";
    form.purpose = "货款";
    form.sms = true;
    form.mobile = "13800000000";
    form.addToBook = true;
    form.payer = {"李四", "6217000000000000001", "301100010001", "测试银行第1支行"};
    ASSERT_TRUE(remit::CheckAccountBank(form.account, form.bankKindText));
    const remit::QuoteResult q = remit::QuotePayout(form, "", 0);
    ASSERT_TRUE(q.quote) << q.refusal.text;
    EXPECT_EQ(q.quote->total, "102.20");
    const remit::OrderResult order = remit::CreateOrder(form, *q.quote, ctx.m_strUserId, ctx.m_strMerchNo);
    ASSERT_EQ(order.code, 0) << order.error;
    const std::string db = remit::ClientDbPath(ctx.m_strAppDir);
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db));
        ASSERT_EQ(remit::SaveLocalOrder(store, order.local), 0);
    }
    const remit::ConfirmResult confirmed = remit::ConfirmOrder(order.orderNo, form, *q.quote);
    ASSERT_TRUE(confirmed.ok) << confirmed.error;

    remit::CardJob job(ctx, &terminal, {}, remit::Pauses{0ms, 0ms, 0ms});
    job.SetOrder(order.orderNo, confirmed.printData, q.quote->total);
    ASSERT_EQ(job.Run(1), 0);
    const auto relays = fe.requests("4001");
    ASSERT_FALSE(relays.empty());
    EXPECT_EQ(relays[0].message["CYOrderNo"].asString(), order.orderNo);
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db));
        EXPECT_EQ(remit::MarkLocalOrderPaid(store, order.orderNo), 0);
        namespace sql = clientdb::sql;
        EXPECT_EQ(store.SelectRowColumns("orders", sql::Condition::Eq("OrderNo", order.orderNo))["PayState"], "4");
    }
    remit::AddToPayees(form, ctx.m_strMerchNo);
    ASSERT_EQ(fe.requests("7001").size(), 1u);
    EXPECT_EQ(fe.requests("7001")[0].message["userData"]["Account"].asString(), form.account);
}

// The payment form over the real payment core: txncore.so and padlink.so in
// the program folder, the Landi terminal simulator on a pseudo-terminal and
// the front-end simulator on loopback; the sale runs the pass-through road
// and the ticket goes to a printer file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/order_row_text.h"
#include "checkoutslip/certain_pay_dlg.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/pay_form.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/event.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "posp_frontend.h"
#include "posp_program.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

using pospt::Step;

struct CoreRoad : ::testing::Test {
    testkit::TempDir dir{"checkoutslip-core"};
    sim::TerminalSim pad{sim::Protocol::Landi};
    pospt::FrontEnd fe;
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
    testkit::ScopedEnv lock{"SUITE_PORT_LOCK_NAME", "CHECKOUTSLIP_TEST_" + std::to_string(::getpid())};
    testkit::ScopedEnv printer{"SUITE_PRINTER", (dir.path() / "printer.out").string()};
    platform::Module core;
    platform::Event terminal{platform::Event::Reset::Manual, true};
    HostContext ctx;

    void SetUp() override {
        InitUi();
        for (const char* f : {"txncore.so", "padlink.so"}) fs::copy_file(fs::path(SUITE_BIN_DIR) / f, dir.path() / f);
        fs::create_directories(dir.path() / "log");
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        CClientDb db;
        ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
        db.SetPayExists("BankPay", "1");
        pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
        ASSERT_EQ(core.Load(dir.path() / "txncore.so"), platform::ModuleError::Ok);
        std::vector<unsigned char> zero(4096, 0);
        auto init = core.FindAs<int (*)(const void*)>("init_brisko");
        ASSERT_NE(init, nullptr);
        (void)init(zero.data());
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUrl = ctx.m_strDownUrl = fe.url();
        ctx.m_strUserId = "op1";
        ctx.m_strMerchNo = "123456789012345";
        ctx.m_strTermNo = "ABCDEFGH";
        ctx.m_strMerchName = "小店";
        ctx.m_strSpare47 = "1";
        ctx.m_strMerIsMerchFee = "1";
        ResetParams();
        Params().paymentLibrary = core.handle();
        Params().terminalEvent = &terminal;
        SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        SetPayFormOpenedHook({});
        WaitForBackgroundRequests();
        if (auto release = core.FindAs<int (*)()>("Release_brisko")) release();
        ResetParams();
    }
};

}  // namespace

TEST_F(CoreRoad, PassThroughSaleThroughTheRealCore) {
    // The road is read from the core's own store; a pass-through terminal says Z1.
    ASSERT_EQ(clientdb::fixture::MakeParamStore(dir.path() / "brisko.sqlite", {{"ApFte_2_8", "Z1"}}), "");
    pad.script("9003", Step(2, "TERM-PACKET-1"));
    pad.script("9003", Step(3));
    Params().entryCodeText = "1";
    Params().totalAmount = Params().subtotal = "12.50";
    clientdb::OfflineOrderHead row;
    row.amount = "12.50";
    Params().orderRow = WriteOrderRowText(row);
    Params().pospJson = R"({"Amount":"12.50"})";
    std::memcpy(Params().orderInfo.totalPrice, "000000001250", 12);
    std::string orderNo;
    SetPayFormOpenedHook([&](CCertainPayDlg& f) {
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        ASSERT_NE(bank, nullptr);
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        PumpMessagesUntil([&] { return bank->resultState() != 0; }, std::chrono::seconds(60));
        EXPECT_EQ(bank->resultState(), 1) << bank->controlText(1079);
        orderNo = bank->m_strOrderNo;
        bank->SendMessage(WM_COMMAND, 2013, 0);  // the shopping ticket
        bank->SendMessage(WM_COMMAND, IDCANCEL, 0);
        if (!f.endedByPage()) f.SendMessage(WM_PAYFORM_CLOSE);
    });
    RunPayForm(0, &ctx, nullptr);
    ASSERT_EQ(orderNo.size(), 16u) << orderNo;
    const auto relays = fe.requests("4001");
    ASSERT_FALSE(relays.empty());
    EXPECT_EQ(relays[0].message["CYOrderNo"].asString(), orderNo);
    CClientDb db;
    ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
    EXPECT_EQ(db.CountRows("orders", clientdb::sql::Condition::Eq("OrderNo", orderNo)), 1);
    std::string rowText;
    db.SelectRow("orders", rowText, 0, clientdb::sql::Condition::Eq("OrderNo", orderNo));
    EXPECT_NE(rowText.find("PayState=4"), std::string::npos) << rowText;
    EXPECT_TRUE(terminal.IsSet());
    int code = -1;
    EXPECT_TRUE(ReadPayResult(&code));
    EXPECT_EQ(code, 0);
    // The ticket reached the printer with the drawer pulse behind it.
    std::ifstream in(dir.path() / "printer.out", std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(printed.find("单号：" + orderNo), std::string::npos);
    EXPECT_EQ(printed.substr(printed.size() - 5), std::string("\x1bp\x00\x05\xff", 5));
}

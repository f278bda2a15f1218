// The bank-card dialog over the real payment core: txncore.so and padlink.so
// in the program folder, the terminal simulator on a pseudo-terminal, the
// front-end simulator on loopback; a PIN-pad sale with the 1001 order string.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/local_time.h"
#include "base/order_row_text.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/event.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "quicktill/bankpay_dlg.h"
#include "quicktill/till_state.h"
#include "quicktill_kit/order_builder.h"
#include "fe_harness.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

// Passed by pointer to an export found by name, so the compiler cannot check the layout: field
// order and sizes must match what the core reads.
struct PaySessionInit {
    char softVer[32];
    char hardVer[32];
    std::uint64_t pinEchoWindow, cardNumberWindow, messageWindow;
};

TEST(BankPayCore, APinPadSaleThroughTheRealCore) {
    testkit::TempDir dir{"quicktill-core"};
    sim::TerminalSim pad{sim::Protocol::Plain};
    saletest::FrontEnd fe;
    // These variables must be set before the core is loaded and started, so that it finds the
    // simulator and the temporary folder instead of the machine's own devices.
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
    testkit::ScopedEnv printer{"SUITE_PRINTER", (dir.path() / "ticket.raw").string()};
    InitUi();
    ResetTill();
    for (const char* f : {"txncore.so", "padlink.so"}) fs::copy_file(fs::path(SUITE_BIN_DIR) / f, dir.path() / f);
    fs::create_directories(dir.path() / "log");
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
    pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
    platform::Module core;
    ASSERT_EQ(core.Load(dir.path() / "txncore.so"), platform::ModuleError::Ok);
    // Value-initialised, so the window handles are 0 and the texts stay terminated after the short
    // copies.
    PaySessionInit init{};
    std::strcpy(init.softVer, "SW1");
    std::strcpy(init.hardVer, "HW1");
    auto start = core.FindAs<int (*)(const PaySessionInit*)>("init_brisko");
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start(&init), 0);
    // The record lives for the process: the address report reads it afterwards.
    static HostContext ctx;
    // The trailing slash is needed because file names are appended directly, as with client.db
    // below.
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strUrl = ctx.m_strDownUrl = fe.url();
    ctx.m_strUserId = "op1";
    ctx.m_strMerchNo = "898440153990001";
    ctx.m_strTermNo = "03055800";
    ctx.m_strMerIsMerchFee = "1";
    g_pubdata = &ctx;
    // Manual reset: a wait that succeeds leaves it set, so only an explicit clear marks the
    // terminal as taken.
    platform::Event terminal{platform::Event::Reset::Manual, true};
    Till().hostContext = &ctx;
    Till().paymentLibrary = core.handle();
    Till().terminalEvent = &terminal;
    // Answers each message box with OK, since nobody is there to close one and the run would hang.
    SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });

    OrderInput in;
    in.rows = {{"123.45", "1", "123.45"}};
    in.total = "123.45";
    in.goodsId = "0";
    in.goodsName = "金额商品";
    in.merchantNo = ctx.m_strMerchNo;
    in.userId = ctx.m_strUserId;
    in.now = NowLocal();
    BuiltOrder order;
    BuildOrderTexts(in, order);
    ASSERT_EQ(StoreOrderScratch(ctx.m_strAppDir, order), "");
    // Cleared only after the scratch is stored, so the stored order still comes from the block as
    // built.
    order.block.goods = 0;
    bool paid = false;
    std::string error;
    {
        CQuickTillBankpayDlg dlg(nullptr);
        dlg.SetAmountText("123.45");
        dlg.SetOrderInsertHead(WriteOrderRowText(order.head));
        dlg.SetOrderRequest(order.orderJson);
        dlg.SetOrderInfo(order.block);
        dlg.SetPospJson(order.pospJson);
        // Queued before DoModal and run by its message loop. The inner wait keeps pumping, because
        // the job needs the UI thread to finish, and gives up after 90 seconds. The error label is
        // read before the exit command, while the dialog's controls still exist.
        RunOnUiThread([&] {
            dlg.SendMessage(WM_COMMAND, CQuickTillBankpayDlg::kPay, 0);
            PumpMessagesUntil([&] { return !dlg.busy(); }, std::chrono::seconds(90));
            PumpMessages();
            error = static_cast<CUILabel*>(dlg.GetDlgItem(CQuickTillBankpayDlg::kError))->GetCaption();
            dlg.SendMessage(WM_COMMAND, CQuickTillBankpayDlg::kExit, 0);
        });
        dlg.DoModal();
        // Copied out here because the dialog is destroyed at the end of this block.
        paid = dlg.m_bPaid;
    }
    EXPECT_TRUE(paid) << error;
    // The sale must hand the terminal back, or the next job would wait for it.
    EXPECT_TRUE(terminal.IsSet());
    // 3001 may arrive after the dialog has closed, hence the wait of up to 5 seconds. 1001 must be
    // counted exactly once, so a second order for the same sale fails the test.
    EXPECT_TRUE(fe.waitFor("3001", std::chrono::seconds(5)).has_value());
    EXPECT_EQ(fe.count("1001"), 1);
    CClientDb db;
    ASSERT_TRUE(db.Open(ctx.m_strAppDir + "client.db"));
    std::string row;
    // Selects the bank-card order by pay way 2; state 4 is the paid state, and the row text is
    // printed on a mismatch.
    db.SelectRow("orders", row, 0, clientdb::sql::Condition::Eq("PayWay", "2"));
    EXPECT_NE(row.find("PayState=4"), std::string::npos) << row;
    db.Close();
    // Reports and requests still running may use the context and the front end, so they are
    // drained before the global pointer is cleared and the simulator goes away.
    FlushBugInfo();
    WaitForBackgroundRequests();
    // The release export is optional, and is called while the module is still loaded.
    if (auto release = core.FindAs<int (*)()>("Release_brisko")) release();
    SetMessageBoxHook({});
    g_pubdata = nullptr;
    // Drops the pointers to the local event and core before those objects are destroyed, so the
    // next test starts from defaults.
    ResetTill();
}

}  // namespace

// The plug-in as the cashiers use it: loaded by file name through the test
// host, parameters in the cashiers' order, the modal form, the result.

#include <gtest/gtest.h>

#include "base/order_row_text.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "plughost/pay_form_setters.h"
#include "plughost/plug_host.h"
#include "sim/frontend_server.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

using namespace platform::ui;

namespace {

// Members are built top to bottom and destroyed in reverse, so host comes first: registry and stub
// take their folder from it.
struct PluginFixture : ::testing::Test {
    PlugHost host{SUITE_BIN_DIR "/checkoutslip.so"};
    // The form writes its hot keys: into the test's registry, not the account's.
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (host.programDir() / "registry").string()};
    sim::StubTxnCore stub{host.programDir()};
    sim::FrontEndServer fe;
    platform::Module core;
    PayFormValues values;

    void SetUp() override {
        // An empty string means the database was made. A fatal failure here skips the test body,
        // while TearDown still runs.
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
        CClientDb db;
        ASSERT_TRUE(db.Open((host.programDir() / "client.db").string()));
        db.SetPayExists("CashPay", "1");
        ASSERT_EQ(core.Load(host.programDir() / "txncore.so"), platform::ModuleError::Ok);
        ASSERT_TRUE(host.Load("checkoutslip.dll"));
        for (const char* name : {"SetParam", "SetParamdll", "ShowPayForm", "GetPayResult"})
            ASSERT_NE(host.module().Bind(name), nullptr) << name;
        host.context().m_strUrl = fe.url();
        host.context().m_strMerchNo = "898000000000001";
        host.context().m_strUserId = "op";
        // One amount in three notations: 12.50 as money and in the order row, and 1250 hundredths
        // padded to twelve digits in the JSON.
        values.money = values.subMoney = "12.50";
        values.json = R"({"AppHead":{"TransType":"1001"},"GoodsData":{"TotalPrice":"000000001250"}})";
        clientdb::OfflineOrderHead row;
        row.amount = "12.50";
        values.sql = WriteOrderRowText(row);
        // Answers each message box with OK, so none waits for a person. The hook is not a fixture
        // member, hence the reset in TearDown.
        SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    bool Result(int& code) { return host.module().Get<PfnGetPayResult>("GetPayResult")(&code); }
    // Shows the form; `drive` gets the form and its cash page.
    void Show(int entry, const std::function<void(Window& form, Window* page)>& drive) {
        // The setters run before ShowPayForm, which takes only the window, context and pay ways;
        // the entry code and values reach the plug-in here.
        ApplyPayFormSetters(host.module().Get<PfnPaySetParam>("SetParam"),
                            host.module().Get<PfnSetParamdll>("SetParamdll"), entry, values, core.handle(),
                            &host.terminalEvent());
        // Handed over before ShowPayForm because that call is modal: the lambda runs while the
        // form is up. Its by-reference captures hold because Show stays in that call meanwhile.
        RunOnUiThread([&] {
            Window* form = FromHandle(GetLastActivePopup(host.hostWindow()));
            // A failure here leaves only the lambda, so neither drive nor the closing Esc runs.
            ASSERT_NE(form, nullptr);
            Window* tabs = form->GetDlgItem(2003);
            drive(*form, tabs ? tabs->GetDlgItem(2070) : nullptr);
            // Skipped when drive has already ended the form; otherwise ShowPayForm would not
            // return.
            if (IsWindow(form->GetSafeHwnd())) form->SendMessage(WM_COMMAND, IDCANCEL, 0);  // Esc
        });
        host.module().Get<PfnShowPayForm>("ShowPayForm")(host.hostWindow(), &host.context(), &host.payWays());
    }
};

}  // namespace

TEST_F(PluginFixture, EveryEntryCodesOrderOpensTheFormAndEscEndsItUnpaid) {
    // No result leaves the caller's variable alone: -7 must survive both the call before any form
    // and each cancelled one.
    int code = -7;
    EXPECT_FALSE(Result(code));
    EXPECT_EQ(code, -7);
    // All four entries use the same loaded plug-in, so the form must also open again after an Esc.
    for (int entry = 1; entry <= 4; ++entry) {
        SCOPED_TRACE(entry);
        bool shown = false;
        Show(entry, [&](Window& form, Window*) { shown = form.IsWindowVisible(); });
        EXPECT_TRUE(shown);
        EXPECT_FALSE(Result(code));
        EXPECT_EQ(code, -7);
    }
}

TEST_F(PluginFixture, ACashPaymentIsReportedWithPayWayOne) {
    stub.Script("do_briskodpos_printticket", 1);
    Show(1, [&](Window&, Window* cash) {
        ASSERT_NE(cash, nullptr);
        cash->SendMessage(WM_COMMAND, IDOK, 0);
        // This goes to the cash page, not the form; Show still sends its own Esc if the form is
        // up.
        cash->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    int code = -1;
    EXPECT_TRUE(Result(code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(stub.Calls("do_briskodpos_printticket").size(), 1u);
    // Waits up to five seconds, as the request may reach the server after the form has returned.
    EXPECT_TRUE(fe.waitForTransType("1004", std::chrono::seconds(5)).has_value());
}

TEST(PayFormSetters, TheCashiersOrders) {
    auto names = [](int entry) {
        std::string out;
        // Values are printed for ENTER and SAVEINDENT alone, so empty pay values suffice; for
        // entry 3 the text starts "SAVEINDENT=Y FACT".
        for (const auto& [n, v] : PayFormSetParams(entry, {})) out += n + (n == "ENTER" || n == "SAVEINDENT" ? "=" + v : "") + " ";
        return out;
    };
    EXPECT_EQ(names(1), "FACT SUBMONEY MONEY JSON SQL ENTER=1 QFTEXISTS CHECKPOS LIMITIP SETSELPAYWAY ORDERINFO POSPJSON ");
    // Entries 2 and 4 differ only in the ENTER value; entry 1 adds SETSELPAYWAY, and entry 3 has
    // ORDER in place of SQL.
    EXPECT_EQ(names(2), "FACT SUBMONEY MONEY JSON SQL ENTER=2 QFTEXISTS CHECKPOS LIMITIP ORDERINFO POSPJSON ");
    EXPECT_EQ(names(3),
              "SAVEINDENT=Y FACT SUBMONEY MONEY JSON ORDER ENTER=3 QFTEXISTS CHECKPOS LIMITIP ORDERINFO POSPJSON ");
    EXPECT_EQ(names(4), "FACT SUBMONEY MONEY JSON SQL ENTER=4 QFTEXISTS CHECKPOS LIMITIP ORDERINFO POSPJSON ");
}

#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "checkoutslip/certain_pay_dlg.h"
#include "platform/event.h"
#include "platform/module.h"
#include "platform/ui/msgbox.h"
#include "sim/frontend_server.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

// A program folder with client.db, the stand-in payment core, a front-end
// simulator and the host's terminal event; runs the payment form with a
// driver inside its modal loop and keeps every message box it showed.
class FormFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // PayCount rows: key -> count (present with PayExists '1'); others absent.
    void SetCounts(const std::map<std::string, std::string>& counts);
    void SetTerminalParam(const std::string& apFte);
    // Runs ShowPayForm's steps; `drive` runs once the form is up. The form is
    // closed afterwards if the driver left it open.
    void RunForm(const std::function<void(CCertainPayDlg&)>& drive);
    // Pumps messages until `done` or 10 s.
    static bool WaitFor(const std::function<bool()>& done);
    std::string OrderValue(const std::string& orderNo, const char* column);
    // A new order of 20.00 (entry code 1): its row text and its 1001 message,
    // whose GoodsData carries `goods` after the total.
    void UseNewOrder(const char* outOrderNo, const char* goods = "");
    // The order number of the first 1001 the front end answered.
    std::string CreatedOrderNo();
    // Holds this thread, running no messages, until the order's row is paid
    // (or 10 s), so a page's report of the sale stays queued; `orderNo` null:
    // the order the front end made. Returns the order number.
    std::string HoldUntilPaid(const char* orderNo = nullptr);
    int OrderRows(const std::string& orderNo);
    // Order `orderNo` stored with one goods line, 苹果, as a new order's step stores it.
    void StoreOrderWithGoods(const std::string& orderNo);
    // A statement run on client.db beside the form.
    void ExecStore(const char* sql);

    testkit::TempDir dir{"checkoutslip-form"};
    // The form writes its hot keys at every activation: into a registry of the
    // test's own, not the account's, which other test processes share.
    testkit::TempDir registry{"checkoutslip-registry"};
    testkit::ScopedEnv registryEnv{"SUITE_REGISTRY_ROOT", registry.str()};
    // Lives as long as the process: the row writer may still read g_pubdata
    // after a test object is gone.
    static HostContext& ProcessHost();
    HostContext& ctx = ProcessHost();
    PayWayList payWays;
    std::unique_ptr<sim::StubTxnCore> stub;
    platform::Module core;
    std::unique_ptr<sim::FrontEndServer> fe;
    platform::Event terminalEvent{platform::Event::Reset::Manual, true};
    std::vector<platform::ui::MessageBoxCall> boxes;
    std::function<int(const platform::ui::MessageBoxCall&)> boxAnswer;
};

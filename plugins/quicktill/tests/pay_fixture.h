#pragma once

// A program folder, the simulated front end and the stand-in core for the
// pay dialogs, with an order of 12.50 built and its scratch rows stored.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/local_time.h"
#include "base/order_row_text.h"
#include "base/public_data.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "quicktill/till_state.h"
#include "quicktill_kit/order_builder.h"
#include "sim/frontend_server.h"
#include "sim/stub_txncore.h"
#include "store_rows.h"
#include "till_folder.h"

struct PayFixture : ::testing::Test {
    TillFolder folder;
    sim::FrontEndServer fe;
    sim::StubTxnCore core{folder.dir.path()};
    platform::Module module;
    std::vector<platform::ui::MessageBoxCall> boxes;
    std::string row;      // the orders row text of the built order
    std::string request;  // its 1001 text
    OrderInfoBlock block{};  // its order block (no goods address)
    std::string posp;        // its pass-through order text
    HostContext* host = nullptr;

    void SetUp() override {
        using namespace platform::ui;
        InitUi();
        ResetTill();
        ASSERT_EQ(module.Load(folder.dir.path() / "txncore.so"), platform::ModuleError::Ok);
        folder.ctx.m_strUrl = fe.url();
        folder.ctx.m_strMerchNo = "898000000000001";
        folder.ctx.m_strMerchName = "小店";
        // The address report of a new order reads the host record on its own
        // worker, after the dialog: the record lives for the process, as the host's does.
        static std::vector<std::unique_ptr<HostContext>> hosts;
        hosts.push_back(std::make_unique<HostContext>(folder.ctx));
        host = hosts.back().get();
        Till().hostContext = host;
        Till().paymentLibrary = module.handle();
        g_pubdata = host;
        SetLocalClock([] { return LocalTime{2026, 12, 27, 10, 0, 0, 0}; });
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return IDOK;
        });
        OrderInput in;
        in.rows = {{"12.50", "1", "12.50"}};
        in.total = "12.50";
        in.goodsId = "0";
        in.goodsName = "金额商品";
        in.merchantNo = folder.ctx.m_strMerchNo;
        in.userId = "op";
        in.now = NowLocal();
        BuiltOrder o;
        BuildOrderTexts(in, o);
        ASSERT_EQ(StoreOrderScratch(folder.ctx.m_strAppDir, o), "");
        row = WriteOrderRowText(o.head);
        request = o.orderJson;
        block = o.block;
        block.goods = 0;
        posp = o.pospJson;
    }
    void TearDown() override {
        // The report of a created order is done before the next test changes the record.
        for (const auto& r : fe.requests())
            if (r.transType == "1001" && r.replyStatus == 200) {
                EXPECT_TRUE(fe.waitForTransType("7018", std::chrono::seconds(10)));
                break;
            }
        platform::ui::SetMessageBoxHook({});
        SetLocalClock({});
        ResetTill();
    }

    // The dialog for `amount`; `steps` run in order on the UI thread, each
    // after the dialog is idle again; then it closes. Its paid flag comes back.
    template <class Dialog>
    bool Run(const std::string& amount, const std::vector<std::function<void(Dialog&)>>& steps,
             const std::function<void(Dialog&)>& before = {}) {
        using namespace platform::ui;
        Dialog dlg(nullptr);
        dlg.SetAmountText(amount);
        dlg.SetOrderInsertHead(row);
        dlg.SetOrderRequest(request);
        if (before) before(dlg);
        RunOnUiThread([&] {
            for (const auto& step : steps) {
                step(dlg);
                PumpMessagesUntil([&] { return !dlg.busy(); }, std::chrono::seconds(30));
                PumpMessages();
            }
            dlg.SendMessage(WM_COMMAND, Dialog::kExit, 0);
        });
        dlg.DoModal();
        return dlg.m_bPaid;
    }
    template <class Dialog>
    static void Press(Dialog& dlg) {
        dlg.SendMessage(platform::ui::WM_COMMAND, Dialog::kPay, 0);
    }
    static std::string Text(platform::ui::Window& dlg, int id) { return dlg.GetDlgItem(id)->GetWindowText(); }
    std::string OrderRow(const std::string& columns) {
        return StoreRows(folder.ctx.m_strAppDir + "client.db", "select " + columns + " from orders");
    }
    // The requests of the payment (the address report goes on its own queue).
    std::vector<std::string> Codes() const {
        std::vector<std::string> out;
        for (const auto& r : fe.requests())
            if (r.transType != "7018") out.push_back(r.transType);
        return out;
    }
};

// A gate a dialog's worker waits on, opened by a task the UI thread runs once
// the dialog's modal run has ended: while the dialog's end still waits for the
// worker when that end runs the events, else only after DoModal returned.
class GateAfterTheRun {
public:
    explicit GateAfterTheRun(platform::ui::Dialog& dlg) : dlg_(dlg) {}
    std::shared_future<void> gate() const { return gate_; }
    // On the UI thread, inside the modal run.
    void Arm() {
        platform::ui::RunOnUiThread([this] {
            if (dlg_.IsModal()) return Arm();
            opened_ = true;
            open_.set_value();
        });
    }
    // Right after DoModal: whether the gate opened before it returned. Then
    // runs the events until it has opened, so no task is left for this object.
    bool OpenedBeforeTheReturn() {
        const bool before = opened_;
        platform::ui::PumpMessagesUntil([this] { return opened_; }, std::chrono::seconds(10));
        return before;
    }

private:
    platform::ui::Dialog& dlg_;
    std::promise<void> open_;
    std::shared_future<void> gate_ = open_.get_future().share();
    bool opened_ = false;
};

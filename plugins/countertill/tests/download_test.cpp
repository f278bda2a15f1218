// The goods download dialog opened from the counter cashier window over the
// test host, against the simulated front end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "countertill/counter_dlg.h"
#include "countertill/download_dlg.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "host_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/msgbox.h"
#include "plughost/modal_steps.h"
#include "plughost/plug_host.h"
#include "sim/frontend_server.h"
#include "sim/goods_catalogue.h"

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

constexpr int kReturn = 25484;

// False for a window of another type, so a step waiting on it passes over the download dialog and
// runs once the cashier window has finished starting.
bool CounterReady(Window& w) {
    auto* d = dynamic_cast<CCounterTillUIDlg*>(&w);
    return d && d->startupDone();
}
bool Downloading(Window& w) { return dynamic_cast<CDownloadDataDlg*>(&w) != nullptr; }
// -1 stands for no bar at all, so a test for more than 0 fails both then and before the first
// progress.
int Percent(Window& w) {
    auto* bar = dynamic_cast<ProgressBar*>(w.GetDlgItem(1099));
    return bar ? bar->GetPos() : -1;
}

struct CounterDownloadTest : CounterHostTest {
    // The window's download command, then the steps in the dialog and back in the window.
    void Run(std::vector<ModalStep> steps) {
        // Posted, not sent: the command opens a modal dialog, and a sent one would hold this step
        // until that dialog had ended. The caller's steps follow it.
        steps.insert(steps.begin(), {CounterReady, [](Window& w) { w.PostMessage(WM_COMMAND, 25469, 0); }});
        // The script has to outlive RunCounterForm, which blocks until the window closes; kReturn
        // is the command that closes it after the last step.
        ModalSteps script(host.hostWindow(), std::move(steps), kReturn);
        const PayWayList ways{"BankPay"};
        RunCounterForm(FromHandle(host.hostWindow()), &host.context(), &ways, 1, false);
    }
    int Goods() {
        CClientDb db;
        db.Open(Db());
        return db.CountGoods();
    }
};

}  // namespace

TEST_F(CounterDownloadTest, TheWindowsCommandLoadsTheWholeCatalogueAndTheDialogEndsItself) {
    // The delay keeps the dialog open long enough for the step below to read its title and label.
    // No step closes it.
    fe.script("0001", sim::Delay{400ms}, sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::goodsCatalogueReply(m, sim::GoodsCatalogue{45, "G", 20, {}});
              }});
    std::string title, label;
    Run({{Downloading,
          [&](Window& w) {
              title = w.GetWindowText();
              label = w.GetDlgItem(1107)->GetWindowText();
          }},
         {CounterReady, [](Window& w) { EXPECT_TRUE(dynamic_cast<CCounterTillUIDlg&>(w).HotKeysOn()); }}});
    EXPECT_EQ(title, "商品下载");
    EXPECT_EQ(label, "商品已更新下载:");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(Goods(), 45) << "GoodsList0 to GoodsList44; the old six went";
}

// Enter, Esc or the button only ask: the dialog ends after the worker's next
// row, the run undone and the old catalogue kept.
TEST_F(CounterDownloadTest, AStopAfterARecordRollsBackAndCloses) {
    fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  // Requests after the first are held for 800 ms, so the run is still going when
                  // the stop comes.
                  if (m["GoodsData"]["HasDownloadNum"].asString() != "0") std::this_thread::sleep_for(800ms);
                  return sim::goodsCatalogueReply(m, 45);
              }});
    bool stayed = false;
    // Progress above 0 means that some goods have already been taken, so the rollback has
    // something to undo.
    Run({{[](Window& w) { return Downloading(w) && Percent(w) > 0; },
          [&](Window& w) {
              w.SendMessage(WM_COMMAND, IDCANCEL, 0);
              w.SendMessage(WM_COMMAND, IDOK, 0);
              // Read straight after both commands: the window must still be there, since they ask
              // for a stop and do not close it themselves.
              stayed = w.IsWindow() && w.IsWindowVisible();
          }},
         {CounterReady, [](Window&) {}}});
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(Goods(), 6);
}

TEST_F(CounterDownloadTest, NoAnswerShowsWhyAndCloses) {
    fe.script("8880", sim::Drop{});
    // The cashier window is ready before the dialog opens too, so the recorded box is what proves
    // that the download has failed and come back.
    Run({{[this](Window& w) { return CounterReady(w) && !boxes.empty(); }, [](Window&) {}}});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "连接失败,请检查本地网络或者稍候再试!");
    // The five goods and the placeholder of MakeCounterGoodsDb, untouched.
    EXPECT_EQ(Goods(), 6);
}

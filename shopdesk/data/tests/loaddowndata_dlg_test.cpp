/*
 * Runs the goods download dialog modally against a simulated front end and checks its three
 * endings: finished, failed and stopped. Each test scripts its own server, passes its address with
 * the fixture's temporary folder through SetSettings, and reads the result and texts once DoModal
 * has returned.
 */
#include "shopdesk/loaddowndata_dlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "sim/frontend_defaults.h"
#include "sim/goods_catalogue.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

struct DownloadDialog : ::testing::Test {
    testkit::TempDir dir{"goods-dialog"};
    std::vector<std::string> boxes;
    void SetUp() override {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        // Answers each message box with IDOK in place of a user, so none can block DoModal, and
        // keeps its text for the tests to compare.
        ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            boxes.push_back(c.text);
            return ui::IDOK;
        });
    }
    // The hook captures this fixture; left in place, a later box would write into a destroyed
    // object.
    void TearDown() override { ui::SetMessageBoxHook(nullptr); }
    GoodsDownloadSettings Settings(const sim::FrontEndServer& fe) const {
        GoodsDownloadSettings s;
        s.url = s.downUrl = fe.url();
        s.programDir = dir.str();
        s.timeoutSeconds = 5;
        return s;
    }
};

}  // namespace

TEST_F(DownloadDialog, ClosesItselfOnceTheWorkerHasFinished) {
    sim::FrontEndServer fe;
    sim::serveGoodsCatalogue(fe, 45);
    CLoaddowndatadlg dlg;
    dlg.m_bDataTitle = true;
    dlg.m_nDownloadMode = 1;
    dlg.SetSettings(Settings(fe));
    // A completed download also returns IDCANCEL, so the return value cannot tell success from
    // failure; Result().end does.
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dlg.Result().end, DownloadEnd::Finished);
    EXPECT_EQ(dlg.StatusText(), "商品下载完成!");
    EXPECT_EQ(dlg.PercentText(), "100%");
    EXPECT_EQ(dlg.ProgressPos(), 100);
    // The state still reads kDownloadRunning after a normal finish.
    EXPECT_EQ(dlg.m_nState.load(), kDownloadRunning);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DownloadDialog, FailureIsShownByTheDialogNeverAsCompletion) {
    sim::FrontEndServer fe;
    fe.script("8880", sim::Drop{});
    CLoaddowndatadlg dlg;
    dlg.m_nDownloadMode = 1;
    dlg.SetSettings(Settings(fe));
    dlg.DoModal();
    EXPECT_EQ(dlg.Result().end, DownloadEnd::Failed);
    EXPECT_NE(dlg.StatusText(), "商品下载完成!");
    EXPECT_EQ(boxes, (std::vector<std::string>{"连接失败,请检查本地网络或者稍候再试!"}));
}

TEST_F(DownloadDialog, StopButtonDuringTheFirstRequestEndsTheDownload) {
    // Shared between the server's callback and the dialog, hence atomic; declared before the
    // server so that they outlive it.
    std::atomic<ui::Hwnd> target{0};
    std::atomic<bool> stopHandled{false};
    sim::FrontEndServer fe(
        {"127.0.0.1", 0, sim::kEnvelopeTestKey, [&target, &stopHandled](const sim::RecordedRequest& r) {
             // Holds back only the first 0001. Each wait below gives up after 500 × 10 ms = 5 s,
             // so a lost press fails the checks instead of hanging the test.
             if (r.transType != "0001" || stopHandled.load()) return;
             // The dialog's handle is taken once its modal loop runs.
             for (int i = 0; i < 500 && !target.load(); ++i) std::this_thread::sleep_for(10ms);
             ui::PostMessage(target.load(), ui::WM_COMMAND, ui::MakeWParam(ui::IDOK, ui::BN_CLICKED), 0);
             // The first answer leaves only once the press is handled, however busy the machine.
             for (int i = 0; i < 500 && !stopHandled.load(); ++i) std::this_thread::sleep_for(10ms);
         }});
    sim::serveGoodsCatalogue(fe, 45);
    struct Published : CLoaddowndatadlg {
        std::atomic<ui::Hwnd>* out = nullptr;
        std::atomic<bool>* handled = nullptr;
        bool OnInitDialog() override {
            const bool r = CLoaddowndatadlg::OnInitDialog();
            out->store(GetSafeHwnd());
            return r;
        }
        bool OnCommand(unsigned id, unsigned code, ui::Hwnd control) override {
            const bool r = CLoaddowndatadlg::OnCommand(id, code, control);
            // Set after the base handler returns, so the stop has taken effect before the answer
            // is released.
            if (id == ui::IDOK) handled->store(true);
            return r;
        }
    } dlg;
    dlg.out = &target;
    dlg.handled = &stopHandled;
    dlg.m_nDownloadMode = 1;
    dlg.SetSettings(Settings(fe));
    dlg.DoModal();
    EXPECT_EQ(dlg.Result().end, DownloadEnd::Stopped);
    // One is counted as stored though the database below holds no goods: this number is not the
    // table's row count.
    EXPECT_EQ(dlg.Result().stored, 1);
    EXPECT_TRUE(boxes.empty());
    clientdb::CClientDb db;
    db.Open((dir.path() / "client.db").string());
    EXPECT_EQ(db.CountGoods(), 0);
}

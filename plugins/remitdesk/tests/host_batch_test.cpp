// The batch road as the host drives the loaded plug-in: the test reaches the
// nested pages by their handles and control ids only, as a host can.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/plugin_abi.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "platform/ui/window_tree.h"
#include "plughost/child_windows.h"
#include "plughost/modal_steps.h"
#include "plughost/payout_panel.h"
#include "sim/frontend_server.h"
#include "sim/payee_book.h"
#include "sim/payout_batches.h"
#include "sim/stub_txncore.h"
#include "testkit/message_boxes.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The controls' ids of the plug-in's pages (its templates).
constexpr int kBatchButton = 8150;                            // entry page: 批量制单
constexpr int kPath = 8013, kImport = 8012, kList = 8006;      // making page
constexpr int kMakingAmount = 8019, kMakingPay = 8011;
constexpr int kReviewTotal = 8036, kReviewAgree = 8077;         // review page
constexpr int kReviewChoosePayer = 8037, kReviewAccount = 8028, kReviewPay = 8027;
constexpr int kChooserList = 8006;                             // payer chooser
constexpr int kCardPay = 8116;                                 // card dialog: 立即付款, then 重打印
constexpr int kConfirmTotal = 8036, kConfirmBatchNo = 8041;    // confirm page
constexpr int kConfirmHolder = 8045, kConfirmAccount = 8047;

void Command(ui::Hwnd control) {
    ui::Window* w = ui::FromHandle(control);
    ASSERT_TRUE(w && w->GetParent());
    w->GetParent()->SendMessage(ui::WM_COMMAND, ui::MakeWParam(unsigned(w->GetDlgCtrlID()), ui::BN_CLICKED),
                                ui::LParam(control));
}

// A list's header: a low strip across it.
ui::Hwnd HeaderOf(ui::Window& list) {
    ui::Hwnd header = 0;
    ui::EnumChildWindows(list.GetSafeHwnd(), [&](ui::Hwnd h) {
        const ui::Rect r = ui::FromHandle(h)->GetWindowRect();
        if (r.Height() > 40 || r.Width() < list.GetWindowRect().Width() / 2) return true;
        header = h;
        return false;
    });
    return header;
}

// The payout panel of the test host over a front end that takes the batch
// uploads and has a payee book of two payers, the card library a stand-in.
struct HostBatchRoad : ::testing::Test {
    sim::FrontEndServer fe;
    testkit::MessageBoxes boxes;
    // The test runs from the program folder, as the main program does: the
    // plug-in loads the spreadsheet library from there.
    PlugHost host{fs::path(SUITE_BIN_DIR) / "remitdesk.so"};
    sim::StubTxnCore core{host.programDir()};
    std::unique_ptr<PayoutPanel> panel;
    ui::Hwnd page = 0;

    void SetUp() override {
        sim::serveBatchUploads(fe, {});
        sim::servePayeeBook(fe, {0, 2, false});
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
        ASSERT_EQ(clientdb::fixture::MakeParamStore(host.programDir() / "brisko.sqlite", {{"ApFte_2_8", "Z1"}}), "");
        std::ofstream(host.programDir() / "config.xml")
            << "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
               "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs>"
               "<PayoutImportStartMs>0</PayoutImportStartMs><PayoutImportReadMs>0</PayoutImportReadMs>"
               "<PayoutBatchPauseMs>0</PayoutBatchPauseMs><formslogin>http://127.0.0.1:1/</formslogin></Info>";
        HostContext& c = host.context();
        c.m_strAppDir = host.programDir().string() + "/";
        c.m_strUrl = fe.url();
        c.m_strMerchNo = "898440153990001";
        c.m_strInstNo = "00000000";
        c.m_strUserId = "cashier";
        c.m_strTermNo = "10000001";
        ASSERT_TRUE(host.Load("remitdesk.so"));
        panel = std::make_unique<PayoutPanel>(host);
        ASSERT_EQ(panel->Bind(), "");
        page = panel->Show("1", "1");
        ASSERT_NE(page, 0u);
        ui::PumpMessages();
    }
    void TearDown() override {
        ui::PumpMessagesFor(200ms);
        // As the host does: its panel first, then the library.
        panel.reset();
        host.module().Free();
    }
    // The payers the store holds: the chooser lists these, and the plug-in's
    // start-up thread fills them from the front end's book.
    std::size_t StoredPayers() const {
        CClientDb db;
        std::vector<clientdb::PayeeRecord> payers;
        if (db.Open((host.programDir() / "client.db").string())) db.GetPayees("1", payers);
        return payers.size();
    }
    int Sent(const char* type) const {
        int n = 0;
        for (const auto& r : fe.requests()) n += r.transType == type;
        return n;
    }

    // 批量制单 on the entry page, the sheet imported and uploaded, every row
    // checked by the list's header box, 批量付款: the review page's total.
    ui::Hwnd ToReview() {
        // 批量制单 on the entry page opens the making page, two levels down.
        const ui::Hwnd batch = FindChild(page, kBatchButton);
        EXPECT_NE(batch, 0u);
        if (!batch) return 0;
        Command(batch);
        const ui::Hwnd import = FindChildBeside(page, kImport, kPath);
        EXPECT_NE(import, 0u);
        if (!import) return 0;
        ui::Window* making = ui::FromHandle(import)->GetParent();
        EXPECT_TRUE(making->IsWindowVisible());
        ui::SendTextMessage(making->GetDlgItem(kPath)->GetSafeHwnd(), ui::WM_SETTEXT,
                            (fs::path(TEST_SHEETS) / "eleven.xls").string());
        Command(import);
        EXPECT_TRUE(ui::PumpMessagesUntil([&] { return ui::IsWindow(import) && ui::FromHandle(import)->IsWindowEnabled(); }, 20s));
        EXPECT_GE(Sent("7007"), 2) << "eleven rows go up in batches of ten";
        EXPECT_EQ(ui::GetWindowText(making->GetDlgItem(kMakingAmount)->GetSafeHwnd()), "付款金额：0.00 元");

        // The list's header box checks every row; 批量付款 takes them to the review page.
        ui::Window* list = ui::FromHandle(FindChild(making->GetSafeHwnd(), kList));
        EXPECT_NE(list, nullptr);
        if (!list) return 0;
        const ui::Hwnd header = HeaderOf(*list);
        EXPECT_NE(header, 0u);
        if (!header) return 0;
        ui::testing::Click(header, {10, ui::FromHandle(header)->GetClientRect().Height() / 2});
        ui::PumpMessages();
        EXPECT_EQ(ui::GetWindowText(making->GetDlgItem(kMakingAmount)->GetSafeHwnd()), "付款金额：1100.00 元");
        Command(making->GetDlgItem(kMakingPay)->GetSafeHwnd());
        ui::PumpMessages();
        const ui::Hwnd total = FindChildBeside(page, kReviewTotal, kReviewAgree);
        EXPECT_NE(total, 0u);
        EXPECT_FALSE(making->IsWindowVisible());
        return total;
    }
};

}  // namespace

TEST_F(HostBatchRoad, ASheetImportedUploadedCheckedAndSentToReviewThroughThePanel) {
    const ui::Hwnd total = ToReview();
    ASSERT_NE(total, 0u);
    EXPECT_TRUE(ui::FromHandle(total)->GetParent()->IsWindowVisible());
    EXPECT_EQ(ui::GetWindowText(total), "1124.20 元");
    EXPECT_TRUE(boxes.texts.empty());
}

// Past the review page: the payer chosen in its chooser from the book, the
// agreement ticked, 立即付款: the batch accepted (7009), the card dialog
// charges its total on the terminal, and the confirm page shows the batch.
TEST_F(HostBatchRoad, TheReviewedBatchIsAcceptedPaidByCardAndConfirmedThroughThePanel) {
    core.Script("POSP_Sale", 1);
    const ui::Hwnd total = ToReview();
    ASSERT_NE(total, 0u);
    const ui::Hwnd review = ui::FromHandle(total)->GetParent()->GetSafeHwnd();
    const ui::Hwnd owner = panel->panel()->GetSafeHwnd();

    // The chooser lists the book's payers; a double click on the first row chooses it.
    // On a loaded machine the start-up thread may still be storing the book, and a
    // chooser without rows would stay open: it ignores Esc.
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return StoredPayers() == 2; }, 20s));
    {
        ModalSteps steps(owner, {{[](ui::Window& w) { return w.GetWindowText() == "选择付款人" && FindChild(w.GetSafeHwnd(), kChooserList); },
                                  [&](ui::Window& w) {
                                      ui::Window* list = ui::FromHandle(FindChild(w.GetSafeHwnd(), kChooserList));
                                      const ui::Hwnd header = HeaderOf(*list);
                                      ASSERT_NE(header, 0u);
                                      ui::Rect row = ui::FromHandle(header)->GetWindowRect();
                                      list->ScreenToClient(row);
                                      ui::testing::DoubleClick(list->GetSafeHwnd(), {row.left + 20, row.bottom + 8});
                                  }}});
        Command(FindChild(review, kReviewChoosePayer));
    }
    const Json::Value payer = sim::payeeRecord("1", 1, false);
    EXPECT_EQ(ui::GetWindowText(FindChild(review, kReviewAccount)), "已选择付款（卡）账号： " + payer["Account"].asString());

    // Without the agreement nothing goes out; ticked, one payment.
    Command(FindChild(review, kReviewPay));
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "您未同意对外付款协议，请同意后再提交。");
    EXPECT_EQ(Sent("7009"), 0);
    ui::testing::Click(FindChild(review, kReviewAgree), {5, 5});
    ui::PumpMessages();
    bool paid = false;
    {
        ModalSteps steps(owner, {{[](ui::Window& w) { return w.GetDlgItem(kCardPay) != nullptr; },
                                  [](ui::Window& w) { w.PostMessage(ui::WM_COMMAND, kCardPay, 0); }},
                                 {[](ui::Window& w) { return w.GetDlgItem(kCardPay) && w.GetDlgItem(kCardPay)->GetWindowText() == "重打印"; },
                                  [&](ui::Window&) { paid = true; }}},
                         8117);
        Command(FindChild(review, kReviewPay));
        const ui::Hwnd confirmTotal = [&] {
            ui::Hwnd h = 0;
            ui::PumpMessagesUntil([&] {
                h = FindChildBeside(page, kConfirmTotal, kConfirmBatchNo);
                return h && ui::FromHandle(h)->GetParent()->IsWindowVisible();
            }, 20s);
            return h;
        }();
        ASSERT_NE(confirmTotal, 0u);
        EXPECT_EQ(ui::GetWindowText(confirmTotal), "1124.20 元");
    }
    EXPECT_TRUE(paid);
    ASSERT_EQ(Sent("7009"), 1);
    for (const auto& r : fe.requests()) {
        if (r.transType != "7009") continue;
        const auto m = sim::parseJson(r.message());
        ASSERT_TRUE(m);
        EXPECT_EQ((*m)["userData"]["PayAcc"].asString(), payer["Account"].asString());
        EXPECT_EQ((*m)["userData"]["Amount"].asString(), "1124.20");
        EXPECT_EQ((*m)["userData"]["isMany"].asString(), "0");
    }
    EXPECT_EQ(core.Calls("POSP_Sale").size(), 1u);
    const ui::Hwnd confirm = ui::FromHandle(FindChildBeside(page, kConfirmTotal, kConfirmBatchNo))->GetParent()->GetSafeHwnd();
    EXPECT_EQ(ui::GetWindowText(FindChild(confirm, kConfirmHolder)), payer["Name"].asString());
    EXPECT_EQ(ui::GetWindowText(FindChild(confirm, kConfirmAccount)), payer["Account"].asString());
    EXPECT_EQ(ui::GetWindowText(FindChild(confirm, kConfirmBatchNo)).rfind("批次号：B", 0), 0u);
    EXPECT_FALSE(ui::FromHandle(review)->IsWindowVisible());
    EXPECT_EQ(boxes.texts.size(), 1u);
}

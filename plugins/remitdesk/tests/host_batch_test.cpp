// The batch road as the host drives the loaded plug-in: the test reaches the
// nested pages by their handles and control ids only, as a host can.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/plugin_abi.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "platform/ui/window_tree.h"
#include "plughost/child_windows.h"
#include "plughost/payout_panel.h"
#include "sim/frontend_server.h"
#include "sim/payout_batches.h"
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

void Command(ui::Hwnd control) {
    ui::Window* w = ui::FromHandle(control);
    ASSERT_TRUE(w && w->GetParent());
    w->GetParent()->SendMessage(ui::WM_COMMAND, ui::MakeWParam(unsigned(w->GetDlgCtrlID()), ui::BN_CLICKED),
                                ui::LParam(control));
}

}  // namespace

TEST(HostBatchRoad, ASheetImportedUploadedCheckedAndSentToReviewThroughThePanel) {
    sim::FrontEndServer fe;
    sim::serveBatchUploads(fe, {});
    testkit::MessageBoxes boxes;
    // The test runs from the program folder, as the main program does: the
    // plug-in loads the spreadsheet library from there.
    PlugHost host(fs::path(SUITE_BIN_DIR) / "remitdesk.so");
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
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
    PayoutPanel panel(host);
    ASSERT_EQ(panel.Bind(), "");
    const ui::Hwnd page = panel.Show("1", "1");
    ASSERT_NE(page, 0u);
    ui::PumpMessages();

    // 批量制单 on the entry page opens the making page, two levels down.
    const ui::Hwnd batch = FindChild(page, kBatchButton);
    ASSERT_NE(batch, 0u);
    Command(batch);
    const ui::Hwnd import = FindChildBeside(page, kImport, kPath);
    ASSERT_NE(import, 0u);
    ui::Window* making = ui::FromHandle(import)->GetParent();
    ASSERT_TRUE(making->IsWindowVisible());
    ui::SendTextMessage(making->GetDlgItem(kPath)->GetSafeHwnd(), ui::WM_SETTEXT,
                        (fs::path(TEST_SHEETS) / "eleven.xls").string());
    Command(import);
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return ui::IsWindow(import) && ui::FromHandle(import)->IsWindowEnabled(); }, 20s));
    int uploads = 0;
    for (const auto& r : fe.requests()) uploads += r.transType == "7007";
    EXPECT_GE(uploads, 2) << "eleven rows go up in batches of ten";
    EXPECT_EQ(ui::GetWindowText(making->GetDlgItem(kMakingAmount)->GetSafeHwnd()), "付款金额：0.00 元");

    // The list's header box checks every row; 批量付款 takes them to the review page.
    ui::Window* list = ui::FromHandle(FindChild(making->GetSafeHwnd(), kList));
    ASSERT_NE(list, nullptr);
    ui::Hwnd header = 0;
    ui::EnumChildWindows(list->GetSafeHwnd(), [&](ui::Hwnd h) {
        const ui::Rect r = ui::FromHandle(h)->GetWindowRect();  // the header: a low strip across the list
        if (r.Height() > 40 || r.Width() < list->GetWindowRect().Width() / 2) return true;
        header = h;
        return false;
    });
    ASSERT_NE(header, 0u);
    ui::testing::Click(header, {10, ui::FromHandle(header)->GetClientRect().Height() / 2});
    ui::PumpMessages();
    EXPECT_EQ(ui::GetWindowText(making->GetDlgItem(kMakingAmount)->GetSafeHwnd()), "付款金额：1100.00 元");
    Command(making->GetDlgItem(kMakingPay)->GetSafeHwnd());
    ui::PumpMessages();
    const ui::Hwnd total = FindChildBeside(page, kReviewTotal, kReviewAgree);
    ASSERT_NE(total, 0u);
    EXPECT_TRUE(ui::FromHandle(total)->GetParent()->IsWindowVisible());
    EXPECT_FALSE(making->IsWindowVisible());
    EXPECT_EQ(ui::GetWindowText(total), "1124.20 元");
    EXPECT_TRUE(boxes.texts.empty());

    ui::PumpMessagesFor(200ms);
    host.module().Free();
}

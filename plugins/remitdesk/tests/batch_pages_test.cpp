#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "batch_making_page.h"
#include "batch_review_pages.h"
#include "clientdb/client_db.h"
#include "base/background_requests.h"
#include "base/url_opener.h"
#include "entry_page.h"
#include "maindlg.h"
#include "platform/ui/app.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "remit_fixture.h"
#include "remitdesk/params.h"
#include "remitdesk/spreadsheet_bridge.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"
#include "sim/payout_batches.h"
#include "sim/stub_txncore.h"
#include "testkit/message_boxes.h"
#include "voucher_page.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Sheet(const std::string& name) {
    return (fs::path(TEST_SHEETS) / name).string();
}

// The payout window in a panel, with the spreadsheet library beside the
// program and no pauses.
struct BatchPages : RemitFixture {
    sim::StubTxnCore stub{dir.path()};
    platform::Event terminal{platform::Event::Reset::Manual, true};
    testkit::MessageBoxes boxes;
    std::unique_ptr<ui::Dialog> parent;
    std::unique_ptr<CRemitdeskmaindlg> main;
    std::vector<std::string> errors;
    BatchPages() {
        ui::InitUi();
        Remit() = RemitState{};
        Remit().ctx = &ctx;
        Remit().terminal = &terminal;
        for (const char* file : {remit::SpreadsheetBridge::kLibraryFile, remit::SpreadsheetBridge::kReaderFile})
            fs::copy_file(fs::path(SUITE_BIN_DIR) / file, dir.path() / file);
        dir.write("config.xml",
                  "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
                  "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs>"
                  "<PayoutImportStartMs>0</PayoutImportStartMs><PayoutImportReadMs>0</PayoutImportReadMs>"
                  "<PayoutBatchPauseMs>0</PayoutBatchPauseMs><formslogin>http://127.0.0.1:1/</formslogin></Info>");
        parent = std::make_unique<ui::Dialog>();
        parent->SetTemplate("panel", ui::WS_POPUP, ui::Size{795, 600});
        parent->CreateModeless();
        parent->ShowWindow(ui::SW_SHOW);
        main = std::make_unique<CRemitdeskmaindlg>(parent.get());
        EXPECT_TRUE(main->CreateModeless());
        main->ShowWindow(ui::SW_SHOW);
        main->ShowFormAt(0, 0, 795, 600);
        EXPECT_TRUE(ui::PumpMessagesUntil([&] { return main->preloadDone(); }, 20s));
        // The window loads the library from the host's folder, which the test chose.
        main->Spreadsheet().Load(dir.path());
        Making().showErrors = [this](const std::vector<std::string>& lines) { errors = lines; };
        remit::SetParam("YHKFK", "1");
        remit::SetParam("LIMITIP", "1");
    }
    ~BatchPages() override {
        ui::SetOpenFileHook({});
        ui::SetSaveFileHook({});
        main.reset();
        WaitForBackgroundRequests();
    }
    CRemitdeskplzddlg& Making() { return *dynamic_cast<CRemitdeskplzddlg*>(main->Page(CRemitdeskPage::BatchMaking)); }
    CRemitdeskplzddlg1& Review() { return *dynamic_cast<CRemitdeskplzddlg1*>(main->Page(CRemitdeskPage::BatchReview)); }
    CRemitdeskplzddlg2& Confirm() { return *dynamic_cast<CRemitdeskplzddlg2*>(main->Page(CRemitdeskPage::BatchConfirm)); }
    void Import(const std::string& sheet) {
        main->ShowBatchPage(&Making());
        Making().PathEdit().SetWindowText(Sheet(sheet));
        Making().Import();
        ASSERT_FALSE(Making().importing());
        ui::PumpMessages();
    }
    std::vector<Json::Value> Sent(const std::string& type) const {
        std::vector<Json::Value> out;
        for (const auto& r : fe.requests())
            if (r.transType == type) out.push_back(*sim::parseJson(r.message()));
        return out;
    }
    std::string Status(int row) { return Making().List().GetItemValue(row, "Status"); }
};

}  // namespace

TEST_F(BatchPages, TheEntryPageOpensTheMakingPageWhichSavesTheTemplateAndBrowses) {
    main->Page(CRemitdeskPage::Entry)->SendMessage(ui::WM_COMMAND, CRemitdeskfkzddlg::kBatch, 0);
    EXPECT_TRUE(Making().IsWindowVisible());
    EXPECT_FALSE(Making().Button(CRemitdeskplzddlg::kPay).IsWindowEnabled());

    std::vector<ui::SaveFileRequest> asked;
    const std::string saved = (dir.path() / "template.xls").string();
    ui::SetSaveFileHook([&](const ui::SaveFileRequest& r) { return asked.push_back(r), saved; });
    Making().SendMessage(ui::WM_COMMAND, CRemitdeskplzddlg::kTemplate, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fileName, "导入模板.xls");
    EXPECT_EQ(asked[0].filter, "文本文件(*.xls)|*.xls|");
    std::ifstream in(fs::path(saved), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string(remit::ImportTemplateBytes()));

    std::vector<ui::OpenFileRequest> opened;
    ui::SetOpenFileHook([&](const ui::OpenFileRequest& r) { return opened.push_back(r), std::string("/tmp/book"); });
    Making().SendMessage(ui::WM_COMMAND, CRemitdeskplzddlg::kBrowse, 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].filter, "模板文件(*.xls)|");
    EXPECT_EQ(Making().PathEdit().GetWindowText(), "/tmp/book.xls");  // the default extension joins
    ui::SetOpenFileHook([](const ui::OpenFileRequest&) { return std::string(); });
    Making().SendMessage(ui::WM_COMMAND, CRemitdeskplzddlg::kBrowse, 0);  // cancelled: the path stays
    EXPECT_EQ(Making().PathEdit().GetWindowText(), "/tmp/book.xls");

    // Selecting a tab leaves the batch road.
    main->Tabs().SelectTab(2, 0, 1);
    ui::PumpMessages();
    EXPECT_FALSE(Making().IsWindowVisible());
}

TEST_F(BatchPages, AnImportListsTheOrdersMadeAndTheRefusedBatchGoesToTheErrorList) {
    Import("none.xls");
    EXPECT_EQ(boxes.texts.back(), remit::kImportNoFile);
    Import("amount_5.xls");
    EXPECT_EQ(boxes.texts.back(), remit::kImportBadAmount);
    EXPECT_EQ(Making().List().GetRowCount(), 0);
    EXPECT_TRUE(Making().Button(CRemitdeskplzddlg::kImport).IsWindowEnabled());
    EXPECT_TRUE(Sent("7007").empty());

    sim::serveBatchUploads(fe, {{1}, {}, false});
    const std::size_t shown = boxes.texts.size();
    Import("eleven.xls");
    EXPECT_EQ(boxes.texts.size(), shown);
    EXPECT_EQ(Making().importedRows(), 11u);
    EXPECT_EQ(Making().GetImportedValue(10, "ReceiveName"), "收款人11");
    ASSERT_EQ(Making().List().GetRowCount(), 1);  // the first ten were refused
    EXPECT_EQ(Making().List().GetItemValue(0, "ORDERXH"), "1");
    EXPECT_EQ(Making().List().GetItemValue(0, "ReceiveName"), "收款人11");
    EXPECT_EQ(Status(0), "0");
    EXPECT_EQ(Making().List().GetItemValue(0, "OPBUTTON"), "付款");
    ASSERT_EQ(errors.size(), 10u);
    EXPECT_EQ(errors[0].rfind("收款人1,", 0), 0u);
    EXPECT_TRUE(Making().Button(CRemitdeskplzddlg::kPay).IsWindowEnabled());
    EXPECT_EQ(Making().Label(CRemitdeskplzddlg::kTotal).GetWindowText(), "合计：0.00 元");
}

TEST_F(BatchPages, ChecksTotalsAndTheBatchPaidOnTheReviewPageThenBackToTheMakingPage) {
    Import("eleven.xls");
    CUICListCtrl& list = Making().List();
    ASSERT_EQ(list.GetRowCount(), 11);
    // 批量付款 with nothing checked does nothing.
    const std::size_t shown = boxes.texts.size();
    Making().PayChecked();
    EXPECT_EQ(boxes.texts.size(), shown);
    EXPECT_TRUE(Making().IsWindowVisible());

    list.SetAllChecks(true);
    Making().SendMessage(WM_LIST_CHECKALL, 1000, 1);
    const double sub = Making().total(CRemitdeskplzddlg::kTotal);
    EXPECT_NEAR(Making().total(CRemitdeskplzddlg::kAmount), 1100.00, 0.001);
    EXPECT_NEAR(Making().total(CRemitdeskplzddlg::kFee), 22.00, 0.001);
    EXPECT_NEAR(sub, 1124.20, 0.001);  // fees of 2.00 and SMS fees of 0.20 each
    EXPECT_EQ(Making().Label(CRemitdeskplzddlg::kAmount).GetWindowText(), "付款金额：1100.00 元");
    for (int row = 2; row < 11; ++row) list.SetCheck(row, false);
    Making().RecalcTotals();
    Making().PayChecked();
    ASSERT_TRUE(Review().IsWindowVisible());
    EXPECT_FALSE(Making().IsWindowVisible());
    EXPECT_EQ(Review().origin(), CRemitdeskplzddlg1::kFromMaking);
    EXPECT_EQ(Review().List().GetRowCount(), 2);
    EXPECT_EQ(Review().Label(CRemitdeskplzddlg1::kTotal).GetWindowText(), "204.40 元");

    // The payer, the agreement, then one payment for a double press.
    Review().Pay();
    EXPECT_EQ(boxes.texts.back(), "请选择付款人。");
    Review().SetPayer({"付款人甲", "6217000000000000007", "301100010001", "测试银行第1支行"});
    Review().SetPayer({"付款人乙", "6217000000000000008", "301100010002", "测试银行第2支行"});
    EXPECT_EQ(Review().Label(CRemitdeskplzddlg1::kAccount).GetWindowText(), "已选择付款（卡）账号： 6217000000000000008");
    EXPECT_EQ(Review().Label(CRemitdeskplzddlg1::kHolder).GetWindowText(), "开户姓名：付款人乙  开户银行：测试银行第2支行");
    Review().Pay();
    EXPECT_EQ(boxes.texts.back(), "您未同意对外付款协议，请同意后再提交。");
    EXPECT_TRUE(Sent("7009").empty());
    Review().Label(CRemitdeskplzddlg1::kAgree).SetCheck(true);
    int cards = 0;
    std::string amount;
    Review().runCard = [&](CShowprintdlg& d) { return ++cards, amount = d.amount(), true; };
    Review().Pay();
    Review().Pay();
    EXPECT_FALSE(Review().PayButton().IsWindowEnabled());
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !Review().busy(); }, 10s));
    ASSERT_EQ(Sent("7009").size(), 1u);
    const Json::Value m = Sent("7009")[0];
    EXPECT_EQ(m["userData"]["PayAcc"].asString(), "6217000000000000008");
    EXPECT_EQ(m["userData"]["Amount"].asString(), "204.40");
    EXPECT_EQ(m["userData"]["isMany"].asString(), "0");
    EXPECT_EQ(m["OrderData1"]["OrderNo"].asString(), list.GetItemValue(1, "OrderNo"));
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(amount, "204.40");

    // Paid: the rows and plorders marked, the confirm page shown.
    EXPECT_EQ(Status(0), "1");
    EXPECT_EQ(Status(1), "1");
    EXPECT_EQ(Status(2), "0");
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    namespace sql = clientdb::sql;
    EXPECT_EQ(store.CountRows("plorders", sql::Condition::Eq("Status", "1")), 2);
    ASSERT_TRUE(Confirm().IsWindowVisible());
    EXPECT_FALSE(Review().IsWindowVisible());
    EXPECT_EQ(Confirm().List().GetRowCount(), 2);
    EXPECT_EQ(Confirm().Label(CRemitdeskplzddlg2::kBatchNo).GetWindowText().rfind("批次号：B", 0), 0u);
    EXPECT_EQ(Confirm().Label(CRemitdeskplzddlg2::kHolder).GetWindowText(), "付款人乙");
    EXPECT_EQ(Confirm().Label(CRemitdeskplzddlg2::kTotal).GetWindowText(), "204.40 元");
    EXPECT_FALSE(Confirm().ReprintButton().IsWindowVisible());

    // The header box checks only the unpaid rows; a paid row checked is refused.
    list.SetAllChecks(true);
    Making().SendMessage(WM_LIST_CHECKALL, 1000, 1);
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(2));
    Confirm().Back();
    EXPECT_TRUE(Making().IsWindowVisible());
    EXPECT_NEAR(Making().total(CRemitdeskplzddlg::kAmount), 1100.00 - 200.00, 0.001);
}

TEST_F(BatchPages, APaidRowCannotBeCheckedAndAnUnpaidOneOpensTheVoucherFromTheMakingPage) {
    Import("eleven.xls");
    CUICListCtrl& list = Making().List();
    ASSERT_EQ(list.GetRowCount(), 11);
    Making().MarkOrderPaid(list.GetItemValue(0, "OrderNo"));
    EXPECT_EQ(Status(0), "1");

    // A press on the 付款 button of an unpaid row: the voucher view takes its order.
    auto cellPoint = [&](int row, const char* key) {
        for (int c = 0; c < list.GetListColumnCount(); ++c)
            if (list.GetVisibleColumnKey(c) == key) {
                ui::Rect rc;
                list.GetCellRect(row, c, LVIR_BOUNDS, rc);
                return ui::Point{rc.left + 8, rc.top + rc.Height() / 2};
            }
        return ui::Point{};
    };
    const ui::Point pay = cellPoint(1, "OPBUTTON");
    list.SendMessage(ui::WM_LBUTTONDOWN, 0, ui::MakeLParam(pay.x, pay.y));
    ui::PumpMessages();
    auto* voucher = dynamic_cast<CRemitdeskpzdlg*>(main->SecondVoucher());
    ASSERT_NE(voucher, nullptr);
    EXPECT_TRUE(voucher->IsWindowVisible());
    EXPECT_FALSE(Making().IsWindowVisible());
    EXPECT_EQ(voucher->m_nOrigin, 102);
    EXPECT_EQ(voucher->orderNo(), list.GetItemValue(1, "OrderNo"));
    EXPECT_EQ(Making().clickedRow(), 1);
    Making().MarkClickedRowPaid();
    EXPECT_EQ(Status(1), "1");

    list.SetCheck(0, true);
    const ui::Point name = cellPoint(0, "ReceiveName");
    list.SendMessage(ui::WM_LBUTTONDOWN, 0, ui::MakeLParam(name.x, name.y));
    ui::PumpMessages();
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_EQ(boxes.texts.back(), "对不起，该订单已付款，不能再进行付款操作。");

    // An empty list: 批量付款 says so.
    Import("empty_row2.xls");
    EXPECT_EQ(boxes.texts.back(), remit::kImportEmpty);
    Making().PayChecked();
    EXPECT_EQ(boxes.texts.back(), "请选择未付款订单。");
}

TEST_F(BatchPages, TheReviewPageRefusesWithoutRightAndShowsTheFrontEndsRefusal) {
    Review().Reset();
    Review().AddCell("1", "ORDERXH");
    Review().AddCell("PL1", "OrderNo");
    Review().AddCell("12.70", "xiaoji");
    Review().CommitRow();
    Review().SetBatchTotals(CRemitdeskplzddlg1::kFromQuery, 1050, 200, 20, 1270);
    Review().SetPayer({"付款人甲", "6217000000000000007", "301100010001", "测试银行第1支行"});
    Review().Label(CRemitdeskplzddlg1::kAgree).SetCheck(true);
    remit::SetParam("YHKFK", "0");
    Review().Pay();
    EXPECT_EQ(boxes.texts.back(), "对不起，您无权限进行付款交易。");
    remit::SetParam("YHKFK", "1");
    fe.script("7009", sim::Reply{"{\"RetCode\":\"7009_01\",\"RetMessage\":\"付款账户余额不足\"}"});
    Review().Pay();
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !Review().busy(); }, 10s));
    EXPECT_EQ(boxes.texts.back(), "付款账户余额不足");
    EXPECT_TRUE(Review().PayButton().IsWindowEnabled());
    const Json::Value m = Sent("7009").back();
    EXPECT_EQ(m["userData"]["isMany"].asString(), "1");
    EXPECT_EQ(m["OrderData"]["OrderNo"].asString(), "PL1");

    // Paid at the second try: the confirm page's 返回 takes the query page up again.
    fe.clearScripts();
    Review().runCard = [](CShowprintdlg&) { return true; };
    Review().Pay();
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !Review().busy(); }, 10s));
    ASSERT_TRUE(Confirm().IsWindowVisible());
    EXPECT_EQ(Confirm().Label(CRemitdeskplzddlg2::kBatchNo).GetWindowText(), "批次号：");  // one order: no batch
    const std::size_t queries = Sent("7004").size();
    Confirm().Back();
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Sent("7004").size() > queries; }, 10s));
    EXPECT_FALSE(Confirm().IsWindowVisible());
    EXPECT_EQ(main->Tabs().GetCurrentTab(), 0);
    EXPECT_EQ(main->Tabs().GetActivePage(0), 0);

    // The agreement opens through the desktop's opener, under the configured address.
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& address) { return opened.push_back(address), true; });
    Review().SendMessage(ui::WM_COMMAND, CRemitdeskplzddlg1::kAgreement, 0);
    SetUrlOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://127.0.0.1:1/merch/payment/payment_serviceAgreement.jsp");

    // Back to the query page it came from.
    Review().Back();
    EXPECT_FALSE(Review().IsWindowVisible());
    EXPECT_FALSE(Making().IsWindowVisible());
    EXPECT_EQ(main->Tabs().GetCurrentTab(), 0);
}

// remitdesk_screens [folder]: pictures of the payout window's tabs, its busy
// overlay, the card dialog's states, the bank lookup and the four small
// dialogs, into build/screens.
#include <filesystem>
#include <fstream>

#include "bank_dlg.h"
#include "base/background_requests.h"
#include "base/host_context.h"
#include "batch_screens.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "entry_page.h"
#include "maindlg.h"
#include "payee_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "remitdesk/local_data.h"
#include "remitdesk/params.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"
#include "sim/frontend_server.h"
#include "sim/payee_book.h"
#include "sim/payout_orders.h"
#include "sim/stub_txncore.h"
#include "small_dlgs.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;

void ShootQueryPages(testkit::ScreenShots& shots, CRemitdeskmaindlg& main, const fs::path& out);

namespace {

void Region(const std::string& path) {
    CClientDb db;
    if (!db.Open(path)) return;
    for (int t : {1, 2, 3, 4}) db.ClearTable(t);
    db.InsertProvince("11", "北京");
    db.InsertProvince("31", "上海");
    db.InsertHeadBank("102", "中国工商银行");
    db.InsertHeadBank("105", "中国建设银行");
    db.InsertCity({"11", "1100", "北京市"});
    for (int i = 0; i < 8; ++i)
        db.InsertBankInfo({"11", "1100", "102", "10210000" + std::to_string(1000 + i),
                           std::string(i % 3 ? "中国工商银行北京海淀支行" : "中国工商银行北京朝阳支行") +
                               std::to_string(i)});
    remit::FillRegionLists(db);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "remitdesk_screens");
    const fs::path progDir = testkit::PrepareScreens(out, "remitdesk");
    clientdb::fixture::MakeDeliveredDb(progDir / "client.db");
    clientdb::fixture::MakeParamStore(progDir / "brisko.sqlite", {{"ApFte_2_8", "Z1"}});
    std::ofstream(progDir / "config.xml")
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
           "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs><PayoutListPauseMs>0</"
           "PayoutListPauseMs>"
           "</Info>";

    sim::FrontEndServer fe;
    sim::servePayeeBook(fe, {40, 3, false});
    sim::PayoutLedger payouts(fe, {40});
    sim::StubTxnCore stub(progDir);
    stub.Script("POSP_Sale", 1);
    HostContext ctx;
    ctx.m_strAppDir = progDir.string() + "/";
    ctx.m_strUrl = fe.url();
    ctx.m_strMerchNo = "898440153990001";
    ctx.m_strUserId = "cashier";
    g_pubdata = &ctx;
    Remit().ctx = &ctx;
    platform::Event terminal(platform::Event::Reset::Manual, true);
    Remit().terminal = &terminal;
    Region(ctx.m_strAppDir + "client.db");

    ui::Window panel;
    panel.Create("panel", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 795, 600}, nullptr);
    {
        CRemitdeskmaindlg main(&panel);
        main.CreateModeless();
        main.ShowWindow(ui::SW_SHOW);
        main.ShowFormAt(0, 0, 795, 600);
        ui::PumpMessagesUntil([&] { return main.preloadDone(); }, 20s);
        ui::PumpMessages();
        const char* names[] = {"remit_tab_query", "remit_tab_entry", "remit_tab_payees", "remit_tab_payers"};
        for (int tab : {0, 1, 2, 3}) {
            main.Tabs().SelectTab(tab, 0, 1);
            ui::PumpMessagesUntil([&] { return main.IsWindowEnabled(); }, 10s);  // a book's first page
            ui::PumpMessages();
            shots.Shot(main, names[tab]);
        }
        main.Tabs().SelectTab(1, 0, 1);
        main.SetBusy(false);
        ui::PumpMessages();
        shots.Shot(main.Overlay(), "remit_busy_overlay");
        main.SetBusy(true);

        remit::SetParam("LIMITIP", "1");
        {
            CShowprintdlg d(&main);
            d.SetData("K2026122700000000001", "", "12.50", 1);
            d.SetAutoClose(false);
            d.CreateModeless();
            d.ShowWindow(ui::SW_SHOW);
            ui::PumpMessages();
            shots.Shot(d, "remit_card_pay");
            d.SendMessage(ui::WM_COMMAND, CShowprintdlg::kPay, 0);
            ui::PumpMessagesUntil([&] { return d.jobs() == 1 && !d.running(); }, 10s);
            shots.Shot(d, "remit_card_paid_reprint");
        }
        {
            terminal.Clear();
            CShowprintdlg d(&main);
            d.SetData("K2026122700000000002", "", "88.00", 1);
            d.CreateModeless();
            d.ShowWindow(ui::SW_SHOW);
            d.SendMessage(ui::WM_COMMAND, CShowprintdlg::kPay, 0);
            ui::PumpMessagesUntil([&] { return !d.StatusText().empty(); }, 10s);
            shots.Shot(d, "remit_card_waiting");
            d.SendMessage(ui::WM_COMMAND, CShowprintdlg::kCancel, 0);
            ui::PumpMessagesUntil([&] { return !d.running(); }, 10s);
            shots.Shot(d, "remit_card_given_up");
            terminal.Set();
        }
        remit::SetParam("LIMITIP", "0");
        {
            CShowprintdlg d(&main);
            d.SetData("K2026122700000000003", "", "5.00", 1);
            d.CreateModeless();
            d.ShowWindow(ui::SW_SHOW);
            ui::PumpMessages();
            shots.Shot(d, "remit_card_limited");
        }
        {
            CRemitdeskbankdlg d(&main);
            d.CreateModeless();
            d.ShowWindow(ui::SW_SHOW);
            d.City().SetCurSel(0);
            d.Bank().SetCurSel(0);
            d.Search();
            ui::PumpMessages();
            shots.Shot(d, "remit_bank_lookup");
        }
        {
            CShowmessage d(&main);
            d.CreateModeless();
            d.ShowWindow(ui::SW_SHOW);
            for (int i = 0; i < 5; ++i) d.SendMessage(ui::WM_TIMER, CShowmessage::kTimer);
            shots.Shot(d, "remit_showmessage");
        }
        {
            CSelectcolumn d(&main);
            d.CreateModeless();
            const std::vector<ListColumnRecord> cols = {{"ORDERXH", "序号", 0, true, 40},
                                                        {"Name", "收款人", 0, true, 80},
                                                        {"Account", "账号", 0, true, 120},
                                                        {"Bankname", "开户行", 0, false, 160},
                                                        {"OPBUTTON", "操作", 1, true, 120}};
            const int h = d.BuildColumns(cols);
            d.Place({0, 0, 120, h});
            d.ShowWindow(ui::SW_SHOW);
            shots.Shot(d, "remit_select_column");
        }
        {
            CProgressdlg d(&main);
            d.CreateModeless();
            d.ShowWindow(ui::SW_SHOW);
            d.SetRange(10);
            d.SetPos(4);
            d.SetText("正在下载支行信息 4/10");
            ui::PumpMessages();
            shots.Shot(d, "remit_progress");
        }
        {
            CMessagedlg d("收款行别", &main);
            d.CreateModeless();
            d.ShowWindow(ui::SW_SHOW);
            shots.Shot(d, "remit_sync_hint");
        }
        {
            // The entry page in both modes, then the bill it hands on, before and after payment.
            auto& entry = *static_cast<CRemitdeskfkzddlg*>(main.Page(CRemitdeskPage::Entry));
            auto& bill = *static_cast<CRemitdeskfkzddlg1*>(main.Page(CRemitdeskPage::Confirm));
            main.Tabs().SelectTab(1, 0, 0);
            entry.SendMessage(ui::WM_COMMAND, CRemitdeskfkzddlg::kNumberMode, 0);
            ui::PumpMessages();
            shots.Shot(main, "remit_entry_number_mode");
            entry.SendMessage(ui::WM_COMMAND, CRemitdeskfkzddlg::kRegionMode, 0);
            ui::PumpMessages();
            shots.Shot(main, "remit_entry_region_mode");
            bill.ResetPage();
            const std::pair<const char*, const char*> fields[] = {
                {"ReceiveName", "张三"},       {"ReceiveAcc", "6222020200112233445"}, {"ReceiveBank", "中国工商银行北京朝阳支行0"},
                {"Amount", "100"},             {"Rate", "2.00"},                      {"SmsRate", "0.20"},
                {"tradeamount", "102.20"},     {"payName", "李四"},                   {"payAcc", "6217000000000000001"},
                {"payBank", "测试银行第1支行"}, {"Type", "付款"},                      {"Useage", "货款"},
                {"Note", "十二月"},            {"UserName", "cashier"}};
            for (const auto& [k, v] : fields) bill.SetField(k, v);
            main.Tabs().SelectTab(1, 1, 0);
            ui::PumpMessages();
            shots.Shot(main, "remit_confirm_bill");
            bill.Label(CRemitdeskfkzddlg1::kStatus).SetWindowText("已受理");
            bill.ConfirmButton().SetCaption("重打印", 0);
            bill.BackButton().SetCaption("返回", 0);
            ui::PumpMessages();
            shots.Shot(main, "remit_confirm_paid");
            main.Tabs().SelectTab(1, 0, 0);
        }
        ShootQueryPages(shots, main, out);
        const struct {
            int kind, mode;
            const char* name;
        } dialogs[] = {{0, 0, "remit_payee_add"}, {0, 1, "remit_payee_edit"}, {1, 0, "remit_payer_add"},
                       {1, 1, "remit_payer_edit"}};
        for (const auto& dl : dialogs) {
            CRemitdesksfkrgldlg d(&main);
            d.Init(dl.kind, dl.mode);
            for (const auto& [k, v] : {std::pair{"name", "王五"}, std::pair{"account", "6222020200112233445"},
                                       std::pair{"provid", "11"}, std::pair{"cityid", "1100"},
                                       std::pair{"nombankid", "102"}, std::pair{"bankid", "102100001001"}})
                if (dl.mode == 1) d.SetField(k, v);
            d.CreateModeless();
            d.ShowWindow(ui::SW_SHOW);
            ui::PumpMessages();
            shots.Shot(d, dl.name);
        }
        {
            CRemitdeskselectsfkrdlg d(&main);
            d.m_nKind = 0;
            d.CreateModeless();
            d.ShowWindow(ui::SW_SHOW);
            ui::PumpMessages();
            shots.Shot(d, "remit_choose_payee");
        }
        ShootBatchPages(shots, main, progDir, fe);
    }
    WaitForBackgroundRequests();
    g_pubdata = nullptr;
    return shots.written() >= 14 && testkit::NoPictureMissing("remitdesk_screens") ? 0 : 1;
}

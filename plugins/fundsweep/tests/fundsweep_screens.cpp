// fundsweep_screens [folder]: pictures of the fund-collection window's entry
// page with today's summary, the summary over a chosen range with every kind
// ticked, its pay-info pop-up, the busy overlay, the result page, the query page
// with a page of rows, the order's detail page, the period picker and the
// electronic receipt, into build/screens.
#include <filesystem>
#include <fstream>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "date_dlg.h"
#include "delivered_db.h"
#include "fundsweep/transport.h"
#include "maindlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "receipt_dlg.h"
#include "remitdesk/params.h"
#include "remitdesk_state.h"
#include "sim/frontend_server.h"
#include "sim/fund_ledger.h"
#include "sim/fund_queries.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "fundsweep_screens");
    const fs::path progDir = testkit::PrepareScreens(out, "fundsweep");
    fs::create_directories(progDir / "log");
    clientdb::fixture::MakeDeliveredDb(progDir / "client.db");

    sim::FrontEndServer fe;
    sim::FundLedger ledger(fe);
    sim::FundQueries lists(fe);
    lists.seed(20, sim::FundQueries::today());
    HostContext ctx;
    ctx.m_strAppDir = progDir.string() + "/";
    ctx.m_strUrl = fe.url();
    ctx.m_strMerchNo = "898440153990001";
    ctx.m_strUserId = "cashier";
    g_pubdata = &ctx;
    Remit().ctx = &ctx;
    fund::InstallTransport(ctx.m_strAppDir);
    remit::SetParam("YHKFK", "1");

    ui::Window panel;
    panel.Create("panel", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 795, 600}, nullptr);
    {
        CFundsweepmaindlg main(&panel);
        main.CreateModeless();
        main.ShowWindow(ui::SW_SHOW);
        main.MoveWindow(0, 0, 795, 600, true);
        main.ResetPages();
        ui::PumpMessagesUntil([&] { return main.initState() == 2; }, 20s);
        ui::PumpMessages();
        main.Entry()->JoinSummaries();
        ui::PumpMessages();
        main.Entry()->AmountEdit().SetWindowText("100.00");
        main.Entry()->NoteEdit().SetWindowText("十二月货款");
        shots.Shot(main, "fund_entry");

        main.Entry()->ApplyRange(1, "2026-12-20", "2026-12-27");
        main.Entry()->JoinSummaries();
        ui::PumpMessages();
        main.Entry()->TickAll().SetCheck(true);
        main.Entry()->OnTickAll();
        ui::PumpMessages();
        shots.Shot(main, "fund_summary_range");

        main.SetBusy(false);
        ui::PumpMessages();
        shots.Shot(main.Overlay(), "fund_busy_overlay");
        main.SetBusy(true);

        CFundsweepskfkdlg1& pop = *main.Popup();
        pop.SetValue("Message", "您有一笔100.00元的资金归集");
        pop.SetValue("Amount", "102.00");
        pop.SetValue("useage", "资金归集");
        pop.SetValue("Remark", "十二月货款");
        pop.SetValue("Mphone", "13900000001");
        pop.SetValue("Rate", "2.00");
        pop.CreateModeless();
        pop.ShowWindow(ui::SW_SHOW);
        ui::PumpMessages();
        shots.Shot(pop, "fund_pay_info");
        pop.DestroyWindow();

        main.Tabs().SelectTab(0, 1, 0);
        main.Result()->SetResult("orderid", "F202612270001");
        main.Result()->SetResult("amount", "102.00");
        ui::PumpMessages();
        shots.Shot(main, "fund_result");

        main.Tabs().SelectTab(1, 0, 1);
        ui::PumpMessages();
        main.Query()->OnQuery();
        ui::PumpMessages();
        shots.Shot(main, "fund_query");

        fund::CollectionOrder order;
        std::string error;
        fund::CreateOrder7017("102.00", "2.00", "", order, error);
        if (main.Detail()->ShowDetail(order.orderNo, false) == 0) main.Tabs().SelectTab(1, 1, 0);
        ui::PumpMessages();
        shots.Shot(main, "fund_detail");

        CSelectdatedlg picker(&main);
        picker.m_nPreset = 1;
        picker.CreateModeless();
        picker.ShowWindow(ui::SW_SHOW);
        ui::PumpMessages();
        shots.Shot(picker, "fund_date_picker");
        picker.DestroyWindow();

        CFundsweephdfddlg receipt(&main, &main);
        receipt.m_input = {"102.00", "2.00", "资金归集", "十二月货款", "F202612270001", "某银行",
                           "6217003300112233445", "归集付款人"};
        receipt.CreateModeless();
        receipt.ShowWindow(ui::SW_SHOW);
        ui::PumpMessages();
        shots.Shot(receipt, "fund_receipt");
        receipt.DestroyWindow();
        main.JoinStartUp();
    }
    WaitForBackgroundRequests();
    return shots.written() == 9 && testkit::NoPictureMissing("fundsweep_screens") ? 0 : 1;
}

// Pictures of the payout query page with each filter and of the voucher view
// as the bill and as the voucher, for remitdesk_screens.
#include <filesystem>

#include "maindlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "query_page.h"
#include "sim/payout_orders.h"
#include "testkit/screen_shots.h"
#include "voucher_page.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

void ShootQueryPages(testkit::ScreenShots& shots, CRemitdeskmaindlg& main, const std::filesystem::path& out) {
    auto& query = *static_cast<CRemitdeskfkcxdlg*>(main.Page(CRemitdeskPage::Query));
    auto& voucher = *static_cast<CRemitdeskpzdlg*>(main.Page(CRemitdeskPage::Voucher));
    auto idle = [&] { ui::PumpMessagesUntil([&] { return !query.busy(); }, 10s); };
    main.Tabs().SelectTab(0, 0, 1);
    idle();
    auto field = [&](const char* key) {
        query.Field().SelectByKey(key);
        query.SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | CRemitdeskfkcxdlg::kField, 0);
    };
    field("ReceiveName");
    query.Text().SetWindowText("收款人1");
    query.SendMessage(ui::WM_COMMAND, CRemitdeskfkcxdlg::kSearch, 0);
    idle();
    ui::PumpMessages();
    shots.Shot(main, "remit_query_by_name");
    field("Status");
    query.StatusCombo().SelectByKey("0");
    query.SendMessage(ui::WM_COMMAND, CRemitdeskfkcxdlg::kSearch, 0);
    idle();
    query.List().SetCheck(0, true);
    query.List().SetCheck(2, true);
    ui::PumpMessages();
    shots.Shot(main, "remit_query_by_status");
    field("xdrq");
    ui::PumpMessages();
    shots.Shot(main, "remit_query_by_period");
    query.Period().SetCurSel(6);
    query.SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | CRemitdeskfkcxdlg::kPeriod, 0);
    query.Dates().m_dateStart.SetTime({2026, 12, 20});
    query.Dates().m_dateEnd.SetTime({2026, 12, 27});
    query.SendMessage(ui::WM_COMMAND, CRemitdeskfkcxdlg::kSearch, 0);
    idle();
    ui::PumpMessages();
    shots.Shot(main, "remit_query_by_dates");

    // The first unpaid order as the bill, then a finished one as the voucher.
    field("ReceiveName");
    query.Text().SetWindowText("");
    query.SendMessage(ui::WM_COMMAND, CRemitdeskfkcxdlg::kSearch, 0);
    idle();
    query.OpenVoucher(4, 101);
    ui::PumpMessages();
    shots.Shot(main, "remit_voucher_bill");
    voucher.SendMessage(ui::WM_COMMAND, CRemitdeskpzdlg::kBack, 0);
    query.OpenVoucher(3, 101);
    ui::PumpMessages();
    shots.Shot(main, "remit_voucher_done");
    voucher.SendMessage(ui::WM_COMMAND, CRemitdeskpzdlg::kBack, 0);
    ui::PumpMessages();
}

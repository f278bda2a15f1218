// orderdetail_screens [folder]: the detail window's tabs in view and pay
// mode over a stored order, into build/screens.
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "addmain_dlg.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "detail_module.h"
#include "platform/ui/app.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "platform/module.h"
#include "platform/ui/resources.h"
#include "sim/portal_server.h"
#include "sim/stub_txncore.h"
#include "testkit/offscreen.h"
#include "testkit/screen_shots.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR);
    testkit::ScreenShots shots(out, "orderdetail_screens");
    const fs::path progDir = out / "assets" / "orderdetail";
    fs::create_directories(progDir);
    // A store left by an earlier run goes first, so each run starts from the same delivered
    // database.
    fs::remove(progDir / "client.db");
    if (!clientdb::fixture::MakeDeliveredDb(progDir / "client.db").empty()) return 1;
    {
        CClientDb db;
        db.Open((progDir / "client.db").string());
        clientdb::FullOrder o;
        o.OrderNo = "A100001";
        o.OrderType = "N";
        o.amount = "100.00";
        // TotalNum is one more than the two lines stored below, which leaves a blank row in the
        // goods grid. Their subtotals add up to 90.00 against the amount of 100.00, so a discount
        // of 10.00 has something to show.
        o.TotalNum = "3";
        o.PayState = "4";
        o.PayWay = "2";
        o.BuyerName = "张三";
        o.order_date = "2026-12-27 10:00:00";
        o.trans_date = "2026-12-27 10:05:00";
        o.RecvMan = "李四";
        o.RecvManAddr = "测试地址";
        db.SaveFullOrder(false, o);
        for (int i = 1; i <= 2; ++i) {
            clientdb::OrderGoodsInsert g;
            g.OrderNo = o.OrderNo;
            g.ID = i;
            g.GoodsID = "G00" + std::to_string(i);
            g.GoodsName = "商品" + std::to_string(i);
            g.MarketPrice = "50.00";
            g.PrePrice = "45.00";
            g.num = "1";
            g.Subtotal = "45.00";
            db.InsertOrderGoods(g);
        }
    }
    // The pages write their hot keys: into the program folder's registry, not the account's.
    setenv("SUITE_REGISTRY_ROOT", (progDir / "registry").c_str(), 1);
    // Offscreen rendering is chosen before InitUi, so that the UI starts up in that mode.
    testkit::RenderOffscreen();
    ui::InitUi();
    // Message boxes are answered with OK at once; the one that reports the reprint would otherwise
    // wait for a user and stall the run.
    ui::SetMessageBoxHook([](const ui::MessageBoxCall&) { return ui::IDOK; });
    HostContext ctx;
    ctx.m_strAppDir = progDir.string() + "/";
    // The voucher tab's page as the web host serves it, its script run.
    sim::PortalServer web;
    // The last sentence of the page is written by its script and is not in the static markup's
    // text, so finding it in the loaded document proves that the script ran.
    web.page("web/PCqgdview.jsp",
             "<html><head><meta charset=\"GBK\"><title>电子签购单</title><style>body{font:14px sans-serif}"
             "td{padding:2px 12px}</style></head><body><h3>岚帆台电子签购单</h3><table>"
             "<tr><td>订单号</td><td>A100001</td></tr><tr><td>金额</td><td>100.00</td></tr>"
             "<tr><td>卡号</td><td>622202******0123</td></tr></table><p id=\"s\"></p>"
             "<script>document.getElementById('s').textContent = '持卡人签名：张三（本页脚本已运行）';</script>"
             "</body></html>");
    ctx.m_strStoredvalueUrl = web.baseUrl() + "web/";
    bool voucherShown = false;
    testkit::ShipPictures(progDir, {"orderdetail"});
    {
        CClientDb db;
        db.Open((progDir / "client.db").string());
        db.SetOrderPaid("", "A100001", "2", "4", "", "0");  // by card: 重打印 shows
    }
    // The stub is set up in the program folder first, since txncore.so is loaded from there a few
    // lines below.
    sim::StubTxnCore core(progDir);
    core.Script("do_brisko_reprint", 1);
    platform::Module coreModule;
    if (coreModule.Load(progDir / "txncore.so") != platform::ModuleError::Ok) return 1;
    for (const char* mode : {"TRUE", "FALSE"}) {
        // The module state outlives each window, so it is reset per mode and all the settings are
        // made again; otherwise parameters of the first pass would reach the second.
        Module() = DetailModule{};
        Module().ctx = &ctx;
        Module().voucherKind = 1;
        Module().txnModule = coreModule.handle();
        Module().params.Set("ORDERNO", "A100001");
        Module().params.Set("VIEWCHECK", mode);
        CAddmaindlg dlg(nullptr);
        Module().window = &dlg;
        // The work is queued before DoModal and runs inside its loop. It has to end with
        // EndDialog, or DoModal would not return.
        ui::RunOnUiThread([&] {
            const std::string prefix = std::string("orderdetail_") + (mode[0] == 'T' ? "view" : "pay") + "_tab";
            for (int tab = 0; tab < dlg.Tabs().GetTabCount(); ++tab) {
                dlg.Tabs().SelectTab(tab, 0, 0);
                ui::PumpMessages();
                if (dlg.VoucherPage() && dlg.VoucherPage()->IsWindowVisible()) {
                    ui::WebView& view = dlg.VoucherPage()->Browser();
                    // The page loads while messages are pumped, so the picture waits for a
                    // finished load, for at most 20 seconds.
                    ui::PumpMessagesUntil([&] { return view.LoadedCount() > 0; }, std::chrono::seconds(20));
                    if (!view.LastLoadFailed() && view.DocumentText().find("本页脚本已运行") != std::string::npos)
                        voucherShown = true;
                    else
                        std::fprintf(stderr, "orderdetail_screens: the voucher page did not show\n");
                }
                shots.Shot(dlg, prefix + std::to_string(tab));
            }
            if (mode[0] == 'T') {  // a reprint while the core works
                CGoodinfodlg& goods = dlg.GoodsPage();
                dlg.Tabs().SelectTab(1, 0, 0);
                goods.SendMessage(ui::WM_COMMAND, ui::MakeWParam(11031, ui::BN_CLICKED), 0);
                // A short pump lets the wait window paint while the reprint is still under way. If
                // it has already gone, no picture is taken and the count at the end falls short.
                ui::PumpMessagesFor(std::chrono::milliseconds(150));
                if (goods.WaitWindow()) shots.Shot(*goods.WaitWindow(), "orderdetail_reprint_waiting");
                // The worker is joined by the page when its message arrives, so messages are
                // pumped until then before the dialog ends.
                ui::PumpMessagesUntil([&] { return !goods.Reprinting(); }, std::chrono::seconds(10));
            }
            dlg.EndDialog(ui::IDOK);
        });
        dlg.DoModal();
        Module().window = nullptr;
    }
    std::printf("orderdetail_screens: %d pictures in %s\n", shots.written(), out.string().c_str());
    // Eleven pictures are two modes with five tabs each, the voucher tab included, plus the
    // reprint's wait window. A missing picture or a voucher page that did not load in either mode
    // makes the exit code 1.
    return shots.written() == 11 && voucherShown && testkit::NoPictureMissing("orderdetail_screens") ? 0 : 1;
}

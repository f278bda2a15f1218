// Renders a notice pop-up and both status pop-ups into PNG files:
//   build/bin/alertwindow_screens [folder]      (default: build/screens)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "alertwindow/alertwindow_dlg.h"
#include "alertwindow/mainwindow_dlg.h"
#include "alertwindow/notice_dialogs.h"
#include "base/module_dir.h"
#include "base/plugin_abi.h"
#include "base/public_data.h"
#include "sim/frontend_server.h"
#include "sim/notice_book.h"
#include "sim/portal_server.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"
#include "testkit/screen_shots.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path out = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(SCREENS_DIR));
    const fs::path program = out / "assets" / "alertwindow";
    fs::create_directories(program / "image");
    fs::create_directories(program / "log");
    fs::current_path(program);
    SetModuleDirOverride(program.string());
    // The notices' pages on the provider's web host, with a script of their own.
    sim::PortalServer portal;
    portal.page("PCviewinfo.jsp",
                "<html><head><meta charset=\"GBK\"><style>body{font:14px sans-serif;color:#333}"
                "h3{color:#0662a0}</style></head><body><h3>岚帆台新版上线通知</h3>"
                "<p>新版收银台已上线，支持更多支付方式。</p><p>升级后请重新登录。</p><p id=\"s\"></p>"
                "<script>document.getElementById('s').textContent = '本页脚本已运行';</script></body></html>");
    std::ofstream(program / "config.xml") << "<Info><formslogin>" << portal.baseUrl() << "</formslogin></Info>";
    ui::InitUi();
    testkit::ShipPictures(program, {"alertwindow"});
    testkit::ScreenShots shots(out, "alertwindow_screens");
    CalertwindowDlg dlg(0, program.string());
    dlg.CreateModeless();
    NoticeRecord n;
    n.Id = "8";
    n.Type = "2";
    n.Title = "岚帆台新版上线通知";
    n.Mark = "1";
    n.Abstractcontent = "新版收银台已上线，支持更多支付方式，详情请查看消息中心。";
    (void)dlg.store().Append(n);
    dlg.store().QueuePopup(n);
    dlg.SendMessage(WM_NOTIFIER, 100, 8);
    shots.Shot(*dlg.Popup(0), "alertwindow_notice_popup");
    dlg.SendMessage(WM_NOTIFIER, 200, 1);
    shots.Shot(dlg.StatusPopup(0), "alertwindow_network_popup");
    dlg.SendMessage(WM_NOTIFIER, 300, 0);
    shots.Shot(dlg.StatusPopup(1), "alertwindow_device_popup");
    // The message window on each tab.
    const char* const kinds[] = {"0", "4", "2", "3"};
    for (int i = 1; i <= 16; ++i) {
        NoticeRecord r;
        r.Id = std::to_string(100 + i);
        r.Type = kinds[i % 4];
        r.Title = i % 4 == 3 ? "调单通知：请上传签购单" : "岚帆台服务公告第" + std::to_string(i) + "号";
        r.SendDate = "2026-12-" + std::to_string(10 + i % 18);
        r.Content = "正文";
        r.read = i % 3 == 0;
        (void)dlg.store().Append(r);
    }
    dlg.SendMessage(WM_NOTIFIER, 400, 0);
    CMainwindowdlg& messages = *dlg.messageWindow();
    const char* const tabs[] = {"alertwindow_messages_system", "alertwindow_messages_news", "alertwindow_messages_orders"};
    for (int tab = 0; tab < 3; ++tab) {
        messages.tabs().SelectTab(tab, 0, 1);
        messages.Page(tab).Refresh();
        shots.Shot(messages, tabs[tab]);
    }
    // The order-document notice with its details from the notice book, and a
    // message detail with its page.
    sim::FrontEndServer fe;
    sim::NoticeBook book;
    book.Serve(fe);
    book.AddOrder("201612270001", {{"OrderNo", "201612270001"}, {"Amount", "12.00"}, {"Type", "N"},
                                   {"TransType", "N"}, {"TransDate", "20261227"}, {"TransTime", "101500"}});
    SetNamedValue("URL", fe.url());
    SetNamedValue("CYMERCHID", "898440358120001");
    int shown = 0;
    bool pageShown = false;
    dlg.runDialog = [&](ui::Dialog& d) {
        d.CreateModeless();
        d.ShowWindow(ui::SW_SHOW);
        if (auto* detail = dynamic_cast<CDetatiledmsgdlg*>(&d)) {
            ui::WebView& view = detail->page().browser();
            ui::PumpMessagesUntil([&] { return view.LoadedCount() > 0; }, std::chrono::seconds(20));
            pageShown = !view.LastLoadFailed() && view.DocumentText().find("本页脚本已运行") != std::string::npos;
            if (!pageShown) std::fprintf(stderr, "alertwindow_screens: the notice page did not show\n");
        }
        shots.Shot(d, shown++ == 0 ? "alertwindow_order_document" : "alertwindow_message_detail");
        d.DestroyWindow();
    };
    NoticeRecord order;
    order.Id = "300";
    order.Type = "3";
    order.Title = "调单通知";
    order.OrderNo = "201612270001";
    order.SendDate = "2026-12-27 10:00:00";
    (void)dlg.store().Append(order);
    dlg.OpenNotice(3, "300");
    NoticeRecord detail = order;
    detail.Id = "301";
    detail.Type = "2";
    detail.Title = "岚帆台新版上线通知";
    detail.Content = "新版收银台已上线。";
    (void)dlg.store().Append(detail);
    dlg.OpenNotice(2, "301");
    dlg.DestroyWindow();
    return shots.written() == 8 && pageShown && testkit::NoPictureMissing("alertwindow_screens") ? 0 : 1;
}

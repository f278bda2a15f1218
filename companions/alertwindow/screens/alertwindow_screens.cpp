// Renders a notice pop-up and both status pop-ups into PNG files:
//   build/bin/alertwindow_screens [folder]      (default: build/screens)
#include <filesystem>
#include <string>

#include "alertwindow/alertwindow_dlg.h"
#include "alertwindow/mainwindow_dlg.h"
#include "base/module_dir.h"
#include "base/plugin_abi.h"
#include "base/public_data.h"
#include "sim/frontend_server.h"
#include "sim/notice_book.h"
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
    // message detail (its page from a server that is not there).
    sim::FrontEndServer fe;
    sim::NoticeBook book;
    book.Serve(fe);
    book.AddOrder("201612270001", {{"OrderNo", "201612270001"}, {"Amount", "12.00"}, {"Type", "N"},
                                   {"TransType", "N"}, {"TransDate", "20261227"}, {"TransTime", "101500"}});
    SetNamedValue("URL", fe.url());
    SetNamedValue("CYMERCHID", "898440358120001");
    int shown = 0;
    dlg.runDialog = [&](ui::Dialog& d) {
        d.CreateModeless();
        d.ShowWindow(ui::SW_SHOW);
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
    return shots.written() == 8 && testkit::NoPictureMissing("alertwindow_screens") ? 0 : 1;
}

// The fetch and push worker under ThreadSanitizer: a second start command
// stops and joins the first worker while it fetches, pushes and stores.
#include <gtest/gtest.h>

#include "alertwindow/alertwindow_dlg.h"
#include "base/module_dir.h"
#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "sim/frontend_server.h"
#include "sim/notice_book.h"
#include "sim/push_server.h"
#include "testkit/temp_dir.h"

namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;

TEST(AlertWorker, TwoStartCommandsLeaveOneWorker) {
    ui::InitUi();
    testkit::TempDir dir{"alerttsan"};
    sim::FrontEndServer fe;
    sim::NoticeBook book;
    sim::PushServer push;
    for (int i = 1; i <= 30; ++i) book.Add({std::to_string(i), "2", "新闻" + std::to_string(i)});
    book.Serve(fe);
    dir.write("addr.xml", "<Info><type>1</type><ip1>" + fe.url() + "</ip1></Info>");
    dir.write("config.xml", "<Info><MsgRemoteIp>127.0.0.1</MsgRemoteIp><MsgRemotePort>" +
                                std::to_string(push.port()) + "</MsgRemotePort></Info>");
    SetModuleDirOverride(dir.str());
    {
        CalertwindowDlg dlg(0, dir.str());
        ASSERT_TRUE(dlg.CreateModeless());
        dlg.SendMessage(WM_NOTIFIER, 100, 0);
        dlg.SendMessage(WM_NOTIFIER, 100, 0);  // while the first one fetches
        ASSERT_TRUE(push.WaitForLogins(1, 20s));
        ASSERT_TRUE(push.Push(sim::InfoDataText({{"Id", "99"}, {"Type", "2"}, {"Title", "推送"}})));
        EXPECT_TRUE(ui::PumpMessagesUntil([&] { return dlg.store().Find(2, "99").has_value(); }, 20s));
        ui::PumpMessagesFor(200ms);
        EXPECT_EQ(dlg.store().Size(2), 31u);  // one fetch's 30 and the pushed one
        dlg.DestroyWindow();
    }
    SetModuleDirOverride("");
}

}  // namespace

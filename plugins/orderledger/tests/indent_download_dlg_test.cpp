#include <gtest/gtest.h>

#include "delivered_db.h"
#include "indent_download_dlg.h"
#include "platform/ui/msgbox.h"
#include "sim/frontend_server.h"
#include "sim/order_book.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

TEST(IndentDownloadDialog, FinishesOrSaysWhyAndAlwaysEndsWithCancel) {
    testkit::TempDir dir{"orders"};
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
    sim::FrontEndServer fe;
    sim::serveOrderBook(fe, {25, 1, -1});
    std::vector<std::string> boxes;
    auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxCall& c) {
        boxes.push_back(c.text);
        return ui::IDOK;
    });
    orders::Settings s;
    s.url = s.downUrl = fe.url();
    s.programDir = dir.str() + "/";
    s.merchNo = "898100000000001";
    s.knownOrderPauseMs = 0;
    {
        CIndentDownloadDlg dlg(nullptr, s, {});
        EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
        EXPECT_EQ(dlg.StatusText(), "订单下载完成!");
        EXPECT_EQ(dlg.PercentText(), "100%");
        EXPECT_EQ(dlg.Result().stored, 25);
    }
    EXPECT_TRUE(boxes.empty());
    fe.clearScripts();
    fe.script("1003", sim::Reply{"{\"RetCode\":\"96\",\"RetMessage\":\"商户不存在\"}"});
    sim::serveOrderBook(fe, {25, 1, -1});
    {
        CIndentDownloadDlg dlg(nullptr, s, {});
        EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
        EXPECT_NE(dlg.StatusText(), "订单下载完成!");
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"商户不存在"}));
    ui::SetMessageBoxHook(previous);
}

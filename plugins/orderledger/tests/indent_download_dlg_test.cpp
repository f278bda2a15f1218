#include <gtest/gtest.h>

#include <stdexcept>

#include "delivered_db.h"
#include "indent_download_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/image.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_frame.h"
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

// A download that throws is a failed one that tells the user; the dialog
// carries its icon.
TEST(IndentDownloadDialog, AnyOtherErrorIsACommunicationFailure) {
    testkit::TempDir dir{"orders"};
    std::vector<std::uint32_t> pixels(16 * 16, 0xFF2060A0);
    ASSERT_TRUE(ui::Image::FromArgb(16, 16, pixels.data()).SavePng(dir.path() / "order.png"));
    ui::SetResourceBase(dir.path());
    ui::RegisterResource(ui::ResourceKind::Icon, 14012, "order.png");
    std::vector<std::string> boxes;
    int icon = 0;
    orders::Settings s;
    s.programDir = dir.str() + "/";
    CIndentDownloadDlg dlg(nullptr, s, {});
    // The box comes while the dialog is still up: its icon is read there.
    auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxCall& c) {
        boxes.push_back(c.text);
        icon = ui::WindowIcon(dlg.GetSafeHwnd(), true);
        return ui::IDOK;
    });
    dlg.download = [](const orders::Request&, const std::atomic<bool>&, const orders::Download::Progress& progress) {
        progress(30);
        throw std::length_error("reply");
        return orders::Result{};
    };
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(icon, 14012);
    EXPECT_EQ(dlg.Result().end, orders::End::Failed);
    EXPECT_NE(dlg.StatusText(), "订单下载完成!");
    EXPECT_EQ(boxes, (std::vector<std::string>{"通讯失败，请重试"}));
    ui::SetMessageBoxHook(previous);
    ui::SetResourceBase({});
}

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "alertwindow/alertwindow_dlg.h"
#include "alertwindow/dialog_units.h"
#include "alertwindow/mainwindow_dlg.h"
#include "alertwindow/notice_dialogs.h"
#include "daily_log_file.h"
#include "notice_window_fixture.h"
#include "base/json_text.h"
#include "base/plugin_abi.h"
#include "platform/clock.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "sim/fake_notice_host.h"
#include "sim/frontend_server.h"
#include "sim/notice_book.h"
#include "sim/portal_server.h"

namespace {

using namespace platform::ui;
using namespace std::chrono_literals;

TEST(OrderDocumentTexts, TablesByFirstMatchAndUnknownCodesAsReceived) {
    const struct {
        const char *code, *kind, *pay;
    } cases[] = {{"F", "资金归集", "预授权撤销"}, {"N", "银行卡消费", "网络收银机"}, {"G", "G", "G"},
                 {"Y", "速清账", "速清账"},      {"", "", ""},                  {"n", "n", "n"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TransactionKindText(c.code), c.kind) << c.code;
        EXPECT_EQ(PayKindText(c.code), c.pay) << c.code;
    }
    EXPECT_EQ(MaskedCardNo("6222021234567890123"), "622202*********0123");
    EXPECT_EQ(MaskedCardNo("1234"), "****");
    EXPECT_EQ(CheckedPageAddress("http://a.example/x"), "http://a.example/x");
    EXPECT_EQ(CheckedPageAddress("PCviewinfo.jsp?infoid=1"), "");  // no web address
    EXPECT_EQ(CheckedPageAddress("http://a.example/" + std::string(1010, 'x')), "");  // over 1023
}

// The notice window under a stand-in host, with the front end's notice book
// and the portal's pages; the notice dialogs run modelessly for the test.
class NoticeDialogs : public NoticeWindowFixture {
protected:
    Hwnd HostWindow() override { return host.hwnd(); }
    void Prepare(CalertwindowDlg& d) override {
        std::filesystem::create_directories(dir.path() / "log");
        // The log goes to the current folder's log/, as in the program.
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        dir.write("addr.xml", "<Info><type>1</type><ip1>" + fe.url() + "</ip1></Info>");
        dir.write("config.xml", "<Info><formslogin>" + portal.baseUrl() + "</formslogin></Info>");
        dir.write("config/config.ini", "商户号:898000000000001\n机构号:10000001\n终端:T0001\n");
        book.Serve(fe);
        d.openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        d.runDialog = [this](Dialog& dialog) {
            ++runs;
            dialog.CreateModeless();
            dialog.ShowWindow(SW_SHOW);
            PumpMessages();
            if (drive) drive(dialog);
            if (dialog.IsWindow()) dialog.DestroyWindow();
        };
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c.text);
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        NoticeWindowFixture::TearDown();
        std::filesystem::current_path(cwd);
    }
    void Operator() {
        host.SendText(500, "cashier01");
        host.SendText(600, "店长");
        PumpMessages();
    }
    NoticeRecord Notice(const char* id, const char* type) {
        NoticeRecord r;
        r.Id = id;
        r.Type = type;
        r.Title = "通知" + std::string(id);
        r.OrderNo = "ORD" + std::string(id);
        r.SendDate = "2026-12-27 10:00:00";
        (void)dlg->store().Append(r);
        return r;
    }
    std::string Log() const { return ReadDailyLog(dir.path()); }
    std::size_t Reads(const std::string& id) const {
        const auto marks = book.readMarks();
        return std::size_t(std::count(marks.begin(), marks.end(), id));
    }
    sim::FakeNoticeHost host;
    sim::FrontEndServer fe;
    sim::NoticeBook book;
    sim::PortalServer portal;
    std::vector<std::string> opened, boxes;
    std::function<void(Dialog&)> drive;
    int runs = 0;
    std::filesystem::path cwd;
};

TEST_F(NoticeDialogs, OrderDocumentDetailsUploadAndHome) {
    Operator();
    book.AddOrder("ORD8", {{"OrderNo", "ORD8"}, {"Amount", "12.00"}, {"Type", "F"}, {"TransType", "F"},
                           {"TransDate", "20261227"}, {"TransTime", "101500"}, {"CardNo", "6222021234567890123"},
                           {"MerchName", "岚帆,小店}"}});
    Notice("8", "3");
    dlg->SendMessage(WM_NOTIFIER, 400, 0);
    drive = [&](Dialog& d) {
        auto& order = static_cast<CDiaoorderdlg&>(d);
        EXPECT_EQ(order.LabelText(1028), "订单号：ORD8");
        EXPECT_EQ(order.LabelText(1029), "商户号：898000000000001");
        EXPECT_EQ(order.LabelText(1031), "交易金额：12.00 元");
        EXPECT_EQ(order.LabelText(1032), "交易类型：资金归集");
        EXPECT_EQ(order.LabelText(1033), "支付方式：预授权撤销");
        EXPECT_EQ(order.LabelText(1034), "交易时间：20261227 101500");
        EXPECT_EQ(order.LabelText(1035), "发布时间:2026-12-27 10:00:00");
        EXPECT_EQ(order.LabelText(CDiaoorderdlg::kOperatorId), "店长:cashier01");
        EXPECT_EQ(order.details().cardNo, "6222021234567890123");  // kept in memory
        // The amount is drawn in red.
        const Image label = platform::ui::testing::Render(order.GetDlgItem(1031)->GetSafeHwnd());
        bool red = false;
        for (int y = 0; y < label.GetHeight() && !red; ++y)
            for (int x = 0; x < label.GetWidth() && !red; ++x) red = label.GetPixel(x, y) == Rgb(255, 0, 0);
        EXPECT_TRUE(red);
        const std::size_t before = Reads("8");
        order.OnUploadVoucher();
        order.OnUploadVoucher();
        EXPECT_EQ(Reads("8"), before + 2);  // the content request at every press
        EXPECT_EQ(opened.size(), 2u);
        EXPECT_EQ(opened.at(0), portal.baseUrl() +
                                    "exigenceOrder.do?method=toImgUpload&flag=1&merchNo=898000000000001&userName="
                                    "cashier01&orderNo=ORD8");
        order.OnReturnHome();
        EXPECT_TRUE(order.home());
    };
    dlg->OpenNotice(3, "8");
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(boxes.empty());
    // 7013 asks by the notice's order with an empty AppHead UserName.
    const auto detail = fe.waitForTransType("7013", 1s);
    ASSERT_TRUE(detail);
    Json::Value m;
    ASSERT_TRUE(ParseJsonText(detail->message(), m));
    EXPECT_EQ(m["userData"]["OrderNo"].asString(), "ORD8");
    EXPECT_TRUE(m["AppHead"].isMember("UserName"));
    EXPECT_EQ(m["AppHead"]["UserName"].asString(), "");
    EXPECT_TRUE(dlg->store().Find(3, "8")->read);
    // Home: the message window stays hidden and the host was told.
    EXPECT_FALSE(dlg->messageWindow()->IsWindowVisible());
    EXPECT_TRUE(host.PumpUntil([&] { return host.Count(200) == 1; }));
    // The reply's log keeps the card number masked.
    EXPECT_NE(Log().find("622202*********0123"), std::string::npos);
    EXPECT_EQ(Log().find("6222021234567890123"), std::string::npos);
}

TEST_F(NoticeDialogs, ARefusedOrNoDetailOpensEmptyAndLeavesTheNoticeUnread) {
    Notice("8", "3");
    Notice("9", "3");
    std::string shownOrder = "x";
    drive = [&](Dialog& d) { shownOrder = static_cast<CDiaoorderdlg&>(d).LabelText(1028); };
    book.RefuseOrders(true);
    dlg->OpenNotice(3, "8");
    EXPECT_EQ(boxes, std::vector<std::string>{"获取调单明细失败！"});
    EXPECT_EQ(shownOrder, "订单号：");
    EXPECT_FALSE(dlg->store().Find(3, "8")->read);
    book.RefuseOrders(false);  // ORD9 is not in the book: no userData
    dlg->OpenNotice(3, "9");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(dlg->store().Find(3, "9")->read);
}

TEST_F(NoticeDialogs, DetailShowsTheServersPageAndGoesBackOrHome) {
    Operator();
    portal.page("PCviewinfo.jsp", "<html><body><p>系统升级公告全文</p></body></html>");
    sim::BookNotice n("5", "2", "升级公告");
    n.Content = "";
    book.Add(n);
    Notice("5", "2");
    Notice("6", "4");
    dlg->SendMessage(WM_NOTIFIER, 400, 0);
    drive = [&](Dialog& d) {
        auto& detail = static_cast<CDetatiledmsgdlg&>(d);
        EXPECT_EQ(detail.Text(CDetatiledmsgdlg::kTitleId), "通知5");
        EXPECT_EQ(detail.Text(CDetatiledmsgdlg::kContentId), "");  // empty content still opens
        EXPECT_EQ(detail.Text(CDetatiledmsgdlg::kDateId), "发布时间：2026-12-27 10:00:00");
        EXPECT_EQ(detail.Text(CDetatiledmsgdlg::kOperatorId), "店长:cashier01");
        EXPECT_EQ(detail.page().PageAddress(), portal.baseUrl() + "PCviewinfo.jsp?infoid=5");
        EXPECT_TRUE(PumpMessagesUntil([&] { return detail.page().browser().LoadedCount() > 0; }, 10s));
        EXPECT_NE(detail.page().browser().DocumentText().find("系统升级公告全文"), std::string::npos);
        const Rect page = detail.page().GetWindowRect(), whole = detail.GetWindowRect();
        EXPECT_EQ(page.Width(), detail.GetClientRect().Width() - 4);
        EXPECT_LE(page.right, whole.right);
        detail.OnShowMessages();
    };
    dlg->OpenNotice(2, "5");
    EXPECT_EQ(portal.countOf("PCviewinfo.jsp"), 1u);
    EXPECT_TRUE(dlg->store().Find(2, "5")->read);
    EXPECT_TRUE(dlg->messageWindow()->IsWindowVisible());  // back to the messages
    drive = [&](Dialog& d) { static_cast<CDetatiledmsgdlg&>(d).OnReturnHome(); };
    dlg->OpenNotice(4, "6");
    EXPECT_FALSE(dlg->messageWindow()->IsWindowVisible());
    EXPECT_TRUE(host.PumpUntil([&] { return host.Count(200) == 1; }));
    EXPECT_EQ(runs, 2);
}

// Each window is its template: the template's dialog units in the template's
// font, as the font measures on this system.
TEST_F(NoticeDialogs, WindowsAreTheirTemplatesInDialogUnitsOfTheirFonts) {
    CMainwindowdlg messages(*dlg);
    CDiaoorderdlg order(*dlg);
    CDetatiledmsgdlg detail(*dlg);
    const struct {
        Dialog* window;
        int points, width, height;
    } cases[] = {{&messages, 9, 511, 260}, {&order, 10, 419, 319}, {&detail, 9, 530, 352}};
    for (const auto& c : cases) {
        Dialog font;
        font.SetTemplateFont(alertwindow::SongTiPoints(c.points));
        const Rect want = font.MapDialogRect({0, 0, c.width, c.height});
        ASSERT_TRUE(c.window->CreateModeless());
        const Rect got = c.window->GetClientRect();
        EXPECT_EQ(got.Width(), want.Width()) << c.width;
        EXPECT_EQ(got.Height(), want.Height()) << c.height;
        if (c.window == &order) {  // the upload button stays inside, whatever the font gives
            Rect upload = order.GetDlgItem(CDiaoorderdlg::kUploadId)->GetWindowRect();
            order.ScreenToClient(upload);
            EXPECT_LE(upload.bottom, got.bottom);
        }
        c.window->DestroyWindow();
    }
}

}  // namespace

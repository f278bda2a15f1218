#include <gtest/gtest.h>

#include "alertwindow/alertwindow_dlg.h"
#include "alertwindow/label.h"
#include "alertwindow/mainwindow_dlg.h"
#include "alertwindow/notice_pages.h"
#include "alertwindow/text_value.h"
#include "notice_window_fixture.h"
#include "base/module_dir.h"
#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window_frame.h"
#include "sim/fake_notice_host.h"
#include "testkit/temp_dir.h"

namespace {

using namespace platform::ui;

TEST(NoticePages, CountsIndexesAndRange) {
    const struct {
        int records, page;
        std::vector<int> indexes;
        int pages;
    } cases[] = {{30, 1, {29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18}, 3},
                 {30, 3, {5, 4, 3, 2, 1, 0}, 3},
                 {12, 1, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 1},
                 {13, 2, {0}, 2},
                 {3, 1, {2, 1, 0}, 1},
                 {0, 1, {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records, page " + std::to_string(c.page));
        EXPECT_EQ(NoticePageIndexes(c.records, c.page), c.indexes);
        EXPECT_EQ(NoticePageCount(c.records), c.pages);
    }
    EXPECT_EQ(NoticePageLabel(3, 3, 30), "第3页 共3页|共30条 每页12条");
    EXPECT_TRUE(NoticePageShown(1, 0));  // page 1 always, an empty list too
    EXPECT_TRUE(NoticePageShown(3, 3));
    EXPECT_FALSE(NoticePageShown(0, 3));
    EXPECT_FALSE(NoticePageShown(4, 3));
}

TEST(NoticePages, RowTitlesCarryTheKindsPrefixAndSixtyBytes) {
    auto row = [](const char* type, std::string title) {
        NoticeRecord r;
        r.Type = type;
        r.Title = std::move(title);
        return NoticeRowTitle(r);
    };
    EXPECT_EQ(row("4", "系统升级"), "【温馨提示】 系统升级");
    EXPECT_EQ(row("0", "续费"), "【续费通知】 续费");
    EXPECT_EQ(row("1", "停机"), "【紧急通知】 停机");
    EXPECT_EQ(row("2", " 新闻 "), "新闻");
    EXPECT_EQ(row("3", ""), "");
    // A 70-byte title behind the 13-byte prefix: the first 60 bytes.
    const std::string seventy(70, 'a');
    EXPECT_EQ(row("4", seventy), "【温馨提示】 " + std::string(47, 'a'));
    // A character across the 60th byte is left out whole.
    EXPECT_EQ(row("4", std::string(46, 'a') + "新闻"), "【温馨提示】 " + std::string(46, 'a'));
}

TEST(TextValue, ExtractsByKeySeparatorAndEnd) {
    const struct {
        const char *text, *key, *value;
    } cases[] = {{"OrderNo:123,Amt:5}", "OrderNo", "123"},
                 {"OrderNo:123,Amt:5}", "Amt", "5"},  // the brace comes first
                 {"xNo:1, No:2,", "No", "2"},         // the key after a blank wins
                 {"OrderNo:123,", "Card", ""},
                 {"Card:null,Amt:1}", "Card", ""},
                 {"Card: null ,", "Card", ""},
                 {"Card:12", "Card", ""},  // neither end
                 {"Card:, x}", "Card", ""}};
    for (const auto& c : cases) EXPECT_EQ(ExtractTextValue(c.text, c.key, ":", ","), c.value) << c.text << " " << c.key;
    EXPECT_EQ(ExtractTextValue("Amt: 12 ,", "Amt", ":", ","), " 12 ");  // untrimmed
}

TEST(TextValue, TheBandGrowsLighterUntilWhite) {
    Image target = Image::Create(40, 200, false);
    int fills = 0;
    {
        MemoryDc dc(target);
        dc.FillSolidRect(Rect{0, 0, 40, 200}, Rgb(0, 0, 0));
        fills = PaintGradientBand(dc, 0, 10, 40, 0, 205, 235, 255, 100);
    }
    EXPECT_EQ(fills, 50);  // red reaches 255 after fifty steps
    EXPECT_EQ(target.GetPixel(5, 11), Rgb(205, 235, 255));
    EXPECT_EQ(target.GetPixel(5, 12), Rgb(206, 236, 255));
    EXPECT_EQ(target.GetPixel(5, 60), Rgb(254, 255, 255));
    EXPECT_EQ(target.GetPixel(5, 159), Rgb(254, 255, 255));
    EXPECT_EQ(target.GetPixel(5, 160), Rgb(0, 0, 0));
    EXPECT_EQ(target.GetPixel(0, 30), Rgb(0, 0, 0));  // one pixel in from each side
    EXPECT_EQ(target.GetPixel(39, 30), Rgb(0, 0, 0));
}

// The notice window of this process under a stand-in host, with its message window.
class MessageWindow : public NoticeWindowFixture {
protected:
    platform::ui::Hwnd HostWindow() override { return host.hwnd(); }
    void Prepare(CalertwindowDlg& d) override {
        d.detailDialog = [this](const NoticeRecord& r) {
            details.push_back(r.Id);
            return false;
        };
    }
    void Add(int n, const char* type, bool read = true) {
        for (int i = 1; i <= n; ++i) {
            NoticeRecord r;
            r.Id = std::to_string(i);
            r.Type = type;
            r.Title = "消息" + std::to_string(i);
            r.Content = "正文";
            r.SendDate = "2026-01-0" + std::to_string(i % 9 + 1);
            r.read = read;
            (void)dlg->store().Append(r);
        }
    }
    CMainwindowdlg& Shown() {
        dlg->SendMessage(WM_NOTIFIER, 400, 0);
        PumpMessages();
        return *dlg->messageWindow();
    }
    std::vector<std::string> Rows(CTelmsgtabledlg& page) {
        std::vector<std::string> out;
        for (int row = 1; row <= kRowsPerPage; ++row)
            if (!page.Title(row).GetWindowText().empty()) out.push_back(page.Title(row).GetWindowText());
        return out;
    }
    std::string PageLabel(CTelmsgtabledlg& page) { return page.pager().items().front().second->GetCaption(); }
    void Pager(CTelmsgtabledlg& page, int command, const std::string& typed = "") {
        page.pager().edit().SetWindowText(typed);
        page.SendMessage(WM_UINAV_COMMAND, WParam(command));
    }
    sim::FakeNoticeHost host;
    std::vector<std::string> details;
};

TEST_F(MessageWindow, TheFirstShowMakesThePagesLaterOnesRestoreAndF5Returns) {
    CMainwindowdlg& w = Shown();
    ASSERT_TRUE(w.pagesCreated());
    EXPECT_TRUE(w.IsWindowVisible());
    const Rect first = w.GetWindowRect();
    EXPECT_EQ(first.Width(), 800);
    EXPECT_EQ(first.Height(), 610);
    EXPECT_EQ(w.tabs().GetTabCount(), 3);
    EXPECT_EQ(WindowIcon(w.GetSafeHwnd(), true), CMainwindowdlg::kIcon);
    w.MoveWindow(5, 6, 700, 500);
    ShowWindow(w.GetSafeHwnd(), SW_MINIMIZE);
    Shown();
    EXPECT_FALSE(IsIconic(w.GetSafeHwnd()));
    EXPECT_EQ(w.GetWindowRect().Width(), 700);  // where the user left it
    // Enter and Esc do nothing; F5 hides it and tells the host.
    platform::ui::testing::PressKey(w.GetSafeHwnd(), 0x0D);
    platform::ui::testing::PressKey(w.GetSafeHwnd(), 0x1B);
    EXPECT_TRUE(w.IsWindowVisible());
    EXPECT_EQ(host.Count(200), 0u);
    platform::ui::testing::PressKey(w.GetSafeHwnd(), 0x74);
    EXPECT_FALSE(w.IsWindowVisible());
    EXPECT_TRUE(host.PumpUntil([&] { return host.Count(200) == 1; }));
}

TEST_F(MessageWindow, TabCaptionsCountTheUnread) {
    Add(2, "4", false);
    Add(1, "3", false);
    CMainwindowdlg& w = Shown();
    EXPECT_EQ(w.tabs().GetButton(0)->GetCaption(), "系统通知(2)");
    EXPECT_EQ(w.tabs().GetButton(1)->GetCaption(), "新闻资讯");
    EXPECT_EQ(w.tabs().GetButton(2)->GetCaption(), "调单通知(1)");
}

TEST_F(MessageWindow, PagesAndThePager) {
    Add(30, "2");
    CTelmsgtabledlg& news = Shown().Page(1);
    EXPECT_EQ(news.kind(), 2);
    EXPECT_EQ(Rows(news).size(), 12u);
    EXPECT_EQ(news.Title(1).GetWindowText(), "消息30");  // the last record first
    EXPECT_EQ(news.Date(1).GetWindowText(), "2026-01-04");
    EXPECT_EQ(PageLabel(news), "第1页 共3页|共30条 每页12条");
    Pager(news, 2);  // no page before the first
    EXPECT_EQ(news.currentPage(), 1);
    Pager(news, 4);
    EXPECT_EQ(news.currentPage(), 3);
    EXPECT_EQ(Rows(news), (std::vector<std::string>{"消息6", "消息5", "消息4", "消息3", "消息2", "消息1"}));
    EXPECT_EQ(PageLabel(news), "第3页 共3页|共30条 每页12条");
    Pager(news, 3);  // none after the last
    EXPECT_EQ(news.currentPage(), 3);
    for (const char* typed : {"0", "9", "", "  "}) {
        Pager(news, 5, typed);
        EXPECT_EQ(news.currentPage(), 3) << typed;
    }
    Pager(news, 5, "2");
    EXPECT_EQ(news.currentPage(), 2);
    EXPECT_EQ(news.Title(1).GetWindowText(), "消息18");
    Pager(news, 1);
    EXPECT_EQ(news.currentPage(), 1);
    // The edit takes digits only.
    platform::ui::testing::TypeText(news.pager().edit().GetSafeHwnd(), "a1");
    EXPECT_EQ(news.pager().GetEditText(), "1");
    // Pager geometry: the items, the edit and the go button.
    EXPECT_EQ(news.pager().TotalWidth(), 458);
    EXPECT_EQ(news.pager().GetWindowRect().Width(), 458);  // laid out at its total width
    EXPECT_EQ(news.pager().goButton().GetDlgCtrlID(), CUINavigator::kGoId);
}

TEST_F(MessageWindow, TwelveThirteenAndNoRecords) {
    Add(13, "3");
    CMainwindowdlg& w = Shown();
    EXPECT_EQ(PageLabel(w.Page(2)), "第1页 共2页|共13条 每页12条");
    Pager(w.Page(2), 4);
    EXPECT_EQ(Rows(w.Page(2)), std::vector<std::string>{"消息1"});
    EXPECT_TRUE(Rows(w.Page(1)).empty());
    EXPECT_EQ(PageLabel(w.Page(1)), "第1页 共0页|共0条 每页12条");
    // Records that arrive appear when the page is shown again.
    Add(12, "2");
    w.Page(1).Refresh();
    EXPECT_EQ(PageLabel(w.Page(1)), "第1页 共1页|共12条 每页12条");
    EXPECT_EQ(Rows(w.Page(1)).size(), 12u);
}

TEST_F(MessageWindow, ARowClickOpensTheNoticeAndTurnsTheRowRead) {
    Add(3, "4", false);
    CMainwindowdlg& w = Shown();
    CTelmsgtabledlg& system = w.Page(0);
    CLabel& row = system.Title(1);
    EXPECT_EQ(row.GetWindowText(), "【温馨提示】 消息3");
    EXPECT_EQ(row.LabelFont().lfWeight, 700);
    EXPECT_EQ(row.LabelFont().lfHeight, 12);
    EXPECT_EQ(row.GetDataText(), "3");
    platform::ui::testing::Click(row.GetSafeHwnd(), Point{5, 5});
    PumpMessages();
    EXPECT_EQ(details, std::vector<std::string>{"3"});
    EXPECT_EQ(row.LabelFont().lfWeight, 400);
    EXPECT_EQ(row.LabelFont().lfHeight, 13);
    EXPECT_TRUE(dlg->store().Find(4, "3")->read);
    EXPECT_TRUE(w.IsWindowVisible());  // back to the list after the detail
    EXPECT_EQ(w.tabs().GetButton(0)->GetCaption(), "系统通知(2)");
}

// A label paints the background its parent chooses (the notice windows give
// none: the parent shows through) and its own button-face brush where the
// parent chooses nothing.
TEST(LabelBackground, TheParentsChoiceOrTheLabelsOwnBrush) {
    platform::ui::InitUi();
    struct Parent : platform::ui::Window {
        bool hollow = false;
        std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window*, unsigned) override {
            if (!hollow) return std::nullopt;
            dc.SetBkMode(platform::ui::TRANSPARENT);
            return platform::ui::Brush::Hollow();
        }
        void OnPaint() override {
            platform::ui::PaintDc dc(this);
            dc.FillSolidRect(GetClientRect(), platform::ui::Rgb(20, 160, 40));
        }
    };
    for (const bool hollow : {false, true}) {
        SCOPED_TRACE(hollow ? "transparent parent" : "parent without colours");
        Parent parent;
        parent.hollow = hollow;
        ASSERT_TRUE(parent.Create("p", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE, {0, 0, 200, 60}, nullptr));
        CLabel label;
        ASSERT_TRUE(label.Create("", platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, {10, 10, 150, 40}, &parent, 1240));
        EXPECT_EQ(label.BackgroundBrush().color, platform::ui::GetSysColor(platform::ui::COLOR_BTNFACE));
        PumpMessages();
        const platform::ui::Image shot = platform::ui::testing::Render(parent.GetSafeHwnd());
        EXPECT_EQ(shot.GetPixel(80, 25),
                  hollow ? platform::ui::Rgb(20, 160, 40) : platform::ui::GetSysColor(platform::ui::COLOR_BTNFACE));
        label.DestroyWindow();
        parent.DestroyWindow();
    }
}

}  // namespace

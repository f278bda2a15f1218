#include <gtest/gtest.h>

#include "alertwindow/alertwindow_dlg.h"
#include "notice_window_fixture.h"
#include "alertwindow/popup_rules.h"
#include "base/module_dir.h"
#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/screen_capture.h"
#include "platform/ui/top_level.h"
#include "testkit/temp_dir.h"

namespace {

using namespace platform::ui;

TEST(PopupRules, PictureCacheNamesOnlyPlainPictureFiles) {
    const struct {
        const char* address;
        const char* file;
    } cases[] = {
        {"http://img.example/p/a.jpg", "image/popcache/a.jpg"},
        {"https://img.example/a.PNG?v=2", "image/popcache/a.PNG"},
        {"", ""},
        {"img.example/a.jpg", ""},            // no scheme
        {"ftp://img.example/a.jpg", ""},
        {"http://img.example/", ""},
        {"http://img.example", ""},
        {"http://img.example/run.sh", ""},     // not a picture
        {"http://img.example/..%2fa.jpg", ""},
        {"http://img.example/a\\b.jpg", ""},
        {"http://img.example/c:a.gif", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureCacheFile(c.address), c.file) << c.address;
}

TEST(PopupRules, StatusTextsAndStacking) {
    EXPECT_EQ(StatusText(0, 0), "网络已连接,可以正常使用");
    EXPECT_EQ(StatusText(0, 1), "网络已断开,请检查网络");
    EXPECT_EQ(StatusText(1, 0), "支付器已连接,可以正常使用");
    EXPECT_EQ(StatusText(1, 1), "支付器已断开,请检查支付器");
    EXPECT_EQ(StatusText(1, 7), "");
    EXPECT_EQ(StatusPopupTop(1000, 0, false), 890);
    EXPECT_EQ(StatusPopupTop(1000, 0, true), 781);
    EXPECT_EQ(StatusPopupTop(1000, 1, true), 780);
    const Rect r = NoticePopupRect({1920, 1080});
    EXPECT_EQ(r.left, 1615);
    EXPECT_EQ(r.top, 840);
    EXPECT_EQ(r.Width(), 302);
    EXPECT_EQ(r.Height(), 201);
}

// The notice window of this process, without a host, in a temporary program directory.
class PopupWindows : public NoticeWindowFixture {
protected:
    void Prepare(CalertwindowDlg& d) override {
        d.openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
    }
    void Pop(const std::string& id, const std::string& title, const std::string& url = "", const std::string& mark = "") {
        NoticeRecord r;
        r.Id = id;
        r.Type = "2";
        r.Title = title;
        r.Url = url;
        r.Mark = mark;
        (void)dlg->store().Append(r);
        dlg->store().QueuePopup(r);
        dlg->SendMessage(WM_NOTIFIER, 100, NoticeNumber(id));
    }
    std::vector<std::string> opened;
};

TEST_F(PopupWindows, EachPopupKeepsItsNoticeInARingOfAHundred) {
    for (int i = 1; i <= 101; ++i) Pop(std::to_string(i), "消息" + std::to_string(i));
    EXPECT_EQ(dlg->Popup(0)->notice().Id, "101");  // the first slot used again
    EXPECT_EQ(dlg->Popup(1)->notice().Id, "2");
    EXPECT_EQ(dlg->Popup(99)->notice().Id, "100");
    CPopsystemdlg* p = dlg->Popup(1);
    EXPECT_TRUE(p->IsWindowVisible());
    const Rect r = p->GetWindowRect();
    const Size screen = PrimaryScreenSize();
    EXPECT_EQ(r.left, screen.cx - 305);
    EXPECT_EQ(r.top, screen.cy - 240);
    EXPECT_EQ(r.Width(), 302);
    EXPECT_TRUE(p->HasWindowRgn());
    EXPECT_TRUE(p->IsTopMost());
    EXPECT_EQ(p->TitleShown(), "消息2");
    // A click opens the notice this pop-up shows, not the last one.
    p->Open();
    EXPECT_FALSE(p->IsWindowVisible());
    EXPECT_TRUE(dlg->store().Find(2, "2")->read);
    EXPECT_FALSE(dlg->store().Find(2, "101")->read);
    EXPECT_EQ(dlg->TabCaption(1), "新闻资讯(100)");
}

TEST_F(PopupWindows, TitlesMarkAndLinks) {
    Pop("1", std::string(18, 'a'), "", "1");
    Pop("2", std::string(19, 'b'), "http://notice.example/page");
    CPopsystemdlg* first = dlg->Popup(0);
    CPopsystemdlg* second = dlg->Popup(1);
    EXPECT_EQ(first->TitleShown(), std::string(18, 'a'));
    EXPECT_EQ(second->TitleShown(), std::string(18, 'b'));
    EXPECT_TRUE(first->pictureFile().empty());  // the default picture
    // Mark "1": the minute's timer closes it.
    first->SendMessage(WM_TIMER, CPopsystemdlg::kCloseTimer);
    EXPECT_FALSE(first->IsWindowVisible());
    // With a Url the pop-up goes and the notice stays unread.
    second->Open();
    EXPECT_FALSE(second->IsWindowVisible());
    EXPECT_FALSE(dlg->store().Find(2, "2")->read);
    EXPECT_EQ(opened, std::vector<std::string>{"http://notice.example/page"});
}

TEST_F(PopupWindows, StatusPopupsStackAboveTheTaskbar) {
    dlg->SendMessage(WM_NOTIFIER, 300, 1);  // the device first: lowest
    dlg->SendMessage(WM_NOTIFIER, 200, 0);
    const CPopcheckmsgdlg& device = dlg->StatusPopup(1);
    const CPopcheckmsgdlg& network = dlg->StatusPopup(0);
    ASSERT_TRUE(device.IsWindowVisible());
    ASSERT_TRUE(network.IsWindowVisible());
    EXPECT_EQ(device.StatusTextShown(), "支付器已断开,请检查支付器");
    EXPECT_EQ(network.StatusTextShown(), "网络已连接,可以正常使用");
    EXPECT_EQ(device.GetWindowRect().top - network.GetWindowRect().top, 109);
    EXPECT_EQ(device.GetWindowRect().Width(), 250);
    EXPECT_EQ(device.GetWindowRect().left, PrimaryScreenSize().cx - 255);
    EXPECT_TRUE(network.IsTopMost());
    // A second command while shown changes the text, not the place.
    const int top = network.GetWindowRect().top;
    dlg->SendMessage(WM_NOTIFIER, 200, 1);
    EXPECT_EQ(network.StatusTextShown(), "网络已断开,请检查网络");
    EXPECT_EQ(network.GetWindowRect().top, top);
}

}  // namespace

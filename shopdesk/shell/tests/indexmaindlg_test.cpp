/*
 * Runs the start window modally and checks how it closes, where it lies, how its tabs switch,
 * where it can be dragged and which files it writes or reads. RunStartWindow queues the test's
 * steps before entering the modal loop, and those steps have to end the dialog themselves or the
 * test would hang. What they see is kept in locals and asserted afterwards. The program directory
 * and the global context come from ShellFixture, fresh for each test.
 */
#include "shell/indexmaindlg.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/lookup_lists.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "shell_fixture.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// Runs the start window modally and hands it to `drive` once it shows.
template <class Drive>
int RunStartWindow(CIndexmaindlg& wnd, Drive drive) {
    // Queued before DoModal, which does not return until the dialog ends. Capturing by reference
    // is fine because this frame stays alive for as long as the loop runs.
    ui::RunOnUiThread([&] {
        ui::PumpMessagesUntil([&] { return wnd.IsWindowVisible(); }, 5s);
        drive();
    });
    return wnd.DoModal();
}

using StartWindow = ShellFixture;

TEST_F(StartWindow, OnlyTheCloseButtonClosesIt) {
    CIndexmaindlg wnd;
    std::vector<bool> openAfter;
    RunStartWindow(wnd, [&] {
        ui::Hwnd h = wnd.GetSafeHwnd();
        ui::testing::PressKey(h, 0x0D);  // Enter
        ui::testing::PressKey(h, 0x1B);  // Escape
        wnd.SendMessage(ui::WM_CLOSE);   // the system menu's Close, Alt+F4
        // Lets anything the three attempts have queued take effect before the window is looked at.
        ui::PumpMessages();
        openAfter.push_back(wnd.IsWindowVisible());
        wnd.SendMessage(ui::WM_COMMAND, ui::MakeWParam(CIndexmaindlg::kClose, ui::BN_CLICKED));
    });
    // One entry proves that the steps really ran; without it the next line could read an empty
    // vector.
    ASSERT_EQ(openAfter.size(), 1u);
    EXPECT_TRUE(openAfter[0]);
    EXPECT_EQ(wnd.m_bLoginPending, 1);
}

TEST_F(StartWindow, CloseAfterLoginFromAWorkerEndsItSignedIn) {
    CIndexmaindlg wnd;
    std::thread worker;
    // The call comes from a second thread, as a sign-in working in the background would make it.
    // The thread object lives outside the callback so that it can be joined after the loop has
    // ended; destroying it unjoined would terminate the process.
    int result = RunStartWindow(wnd, [&] { worker = std::thread([&] { g_pStartWnd->CloseAfterLogin(); }); });
    worker.join();
    // The result is IDCANCEL after a sign-in too, so it is m_bLoginPending at 0 that tells a
    // sign-in from a plain close, which leaves it at 1.
    EXPECT_EQ(result, ui::IDCANCEL);
    EXPECT_EQ(wnd.m_bLoginPending, 0);
}

TEST_F(StartWindow, IsBorderless800By599CentredInTheWorkAreaWithPagesInTheirRectangle) {
    CIndexmaindlg wnd;
    ui::Rect rect, pages[4];
    bool visible[4] = {};
    std::string title, version;
    RunStartWindow(wnd, [&] {
        rect = wnd.GetWindowRect();
        title = wnd.GetWindowText();
        version = wnd.GetDlgItem(CIndexmaindlg::kVersionLabel)->GetWindowText();
        int i = 0;
        // The login page's tab, 1009, comes first, so visible[0] is the one page expected to show.
        for (int tab : {1009, 1007, 1006, 1008}) {
            ui::Rect r = wnd.PageOfTab(tab)->GetWindowRect();
            // Turns the screen rectangle into client coordinates, which makes the expected
            // position independent of where the window is centred.
            wnd.ScreenToClient(r);
            pages[i] = r;
            visible[i++] = wnd.PageOfTab(tab)->IsWindowVisible();
        }
        wnd.EndDialog(ui::IDCANCEL);
    });
    const ui::Rect work = ui::GetWorkArea();
    EXPECT_EQ(rect.Width(), 800);
    EXPECT_EQ(rect.Height(), 599);
    // Half of the space left over goes to the left: a work area 1920 wide starting at 0 puts the
    // window at 560.
    EXPECT_EQ(rect.left, work.left + (work.Width() - 800) / 2);
    EXPECT_EQ(rect.top, work.top + (work.Height() - 599) / 2);
    EXPECT_EQ(title, "shopdesk");
    EXPECT_EQ(version, "当前版本：1.0.20");
    for (const auto& r : pages) {
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.top, 130);
        EXPECT_EQ(r.Width(), 798);
        // 599 - 165 is 434, so a page reaches from y = 130 to 564 and leaves 35 rows free below
        // it.
        EXPECT_EQ(r.Height(), 599 - 165);
    }
    EXPECT_TRUE(visible[0]);
    EXPECT_FALSE(visible[1] || visible[2] || visible[3]) << "it opens on the login page";
}

TEST_F(StartWindow, TabsShowTheirPageAndStaySelected) {
    CIndexmaindlg wnd;
    std::vector<std::pair<bool, bool>> seen;  // (help page shown, help tab selected) after each press
    std::vector<std::string> helpShows;       // the help page's address before and after each press
    auto& help = *static_cast<CIndexhelpdlg*>(wnd.PageOfTab(1008));
    // Joins the address and the number of navigations, so a reload of the same address would be
    // noticed as well.
    auto shown = [&] {
        return help.browser().LocationUrl() + "#" + std::to_string(help.browser().NavigationCount());
    };
    RunStartWindow(wnd, [&] {
        // The second press hits a tab that is already selected; it must neither deselect it nor
        // load the page again.
        for (int press = 0; press < 2; ++press) {
            helpShows.push_back(shown());
            wnd.SendMessage(ui::WM_COMMAND, ui::MakeWParam(CIndexmaindlg::kTabHelp, ui::BN_CLICKED));
            seen.emplace_back(
                wnd.PageOfTab(1008)->IsWindowVisible() && !wnd.PageOfTab(1009)->IsWindowVisible(),
                wnd.TabButton(1008)->IsSelected() && !wnd.TabButton(1009)->IsSelected());
            helpShows.push_back(shown());
        }
        wnd.SendMessage(ui::WM_COMMAND, ui::MakeWParam(CIndexmaindlg::kTabLogin, ui::BN_CLICKED));
        seen.emplace_back(wnd.PageOfTab(1009)->IsWindowVisible(), wnd.TabButton(1009)->IsSelected());
        wnd.EndDialog(ui::IDCANCEL);
    });
    ASSERT_EQ(seen.size(), 3u);
    for (auto& s : seen) {
        EXPECT_TRUE(s.first);
        EXPECT_TRUE(s.second);
    }
    // The web view is made with the tab's first showing, once.
    const std::string page = ctx.m_strAppDir + "help.html#1";
    // Two entries for each press, before and after: "#0" is the view before its first showing, and
    // the count then stays at 1.
    EXPECT_EQ(helpShows, (std::vector<std::string>{"#0", page, page, page}));
}

TEST_F(StartWindow, DragsOnlyFromTheStripAlongTheTop) {
    CIndexmaindlg wnd;
    std::vector<std::pair<int, bool>> drags;
    RunStartWindow(wnd, [&] {
        // Samples both edges of the strip from either side: 1 and 29 drag, 0 and 30 do not.
        for (int y : {0, 1, 15, 29, 30, 300}) {
            ui::testing::MouseDown(wnd.GetSafeHwnd(), {400, y});
            ui::PumpMessages();
            drags.emplace_back(y, ui::IsCaptionDragActive());
            // Ends a drag that may have begun, so that it is not counted for the next position.
            ui::testing::MouseUp(wnd.GetSafeHwnd(), {400, y});
            ui::PumpMessages();
        }
        wnd.EndDialog(ui::IDCANCEL);
    });
    for (auto& [y, dragging] : drags) EXPECT_EQ(dragging, y >= 1 && y <= 29) << "y = " << y;
}

TEST_F(StartWindow, WritesOnlyTheMissingHelpFiles) {
    // Creating the window is enough to write the files; it is not shown in this test.
    dir.write("help.html", "mine");
    { CIndexmaindlg wnd; }
    EXPECT_EQ(dir.read("help.html"), "mine");
    const std::string css = dir.read("css.css");
    EXPECT_NE(css.find("body"), std::string::npos);
    std::filesystem::remove(dir.path() / "help.html");
    { CIndexmaindlg wnd; }
    EXPECT_NE(dir.read("help.html").find("<html>"), std::string::npos);
    EXPECT_EQ(dir.read("css.css"), css);
}

TEST_F(StartWindow, LoadsTheNumberedAddressesWhenItOpens) {
    // The table outlives a single window, so entries left by an earlier test must go before the
    // empty case can be checked.
    PageAddressTable().clear();
    {
        CIndexmaindlg wnd;
        RunStartWindow(wnd, [&] { wnd.EndDialog(ui::IDCANCEL); });
        EXPECT_TRUE(wnd.UrlText(1).empty()) << "no client.db: an empty list";
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "client.db")) << "none is made";
    }
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
    CIndexmaindlg wnd;
    RunStartWindow(wnd, [&] { wnd.EndDialog(ui::IDCANCEL); });
    ASSERT_FALSE(PageAddressTable().empty());
    const auto& first = PageAddressTable().front();
    EXPECT_EQ(g_pStartWnd->UrlText(first.number), first.text);
}

}  // namespace

/*
 * Shows pages in a web view, from temporary folders and from a local portal server, and checks
 * their text, loading, printing, channels and cookies; a last case covers the pop-up menu. Loading
 * runs on the UI events, so after Navigate a case pumps until LoadedCount reaches its next value,
 * or reads the title or text of a local page directly. Hooks stand in for the print dialog and the
 * menu's choice; they hold for the whole process, so cases put them back. The cookie case starts a
 * separate program for each run, since a profile cannot change within a process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image.h"
#include "platform/ui/menu.h"
#include "platform/ui/page_printer.h"
#include "platform/ui/web_view.h"
#include "platform/text.h"
#include "sim/portal_server.h"
#include "testkit/picture_bytes.h"
#include "testkit/temp_dir.h"

#include <sys/stat.h>
#include <sys/wait.h>

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened gives an empty string, so a caller that searches it for a text
// fails just as when the text is absent.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Host {
    // Declared before the view: members are destroyed in reverse order, so the child view goes
    // while its parent dialog still exists.
    Dialog page{nullptr};
    WebView view;
    Host() {
        page.SetTemplate("host", WS_POPUP, Size{200, 300});
        page.CreateModeless();
        view.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 120, 440}, &page, 10021);
    }
};

}  // namespace

// The array ends with a null pointer, which is not counted.
size_t EnvironmentSize() {
    size_t n = 0;
    for (char** e = environ; *e; ++e) ++n;
    return n;
}

// Other threads read the environment beside the UI (libcurl looks up its proxy
// on each request): once the program runs, the engine's start must neither add
// a variable nor move the environment's array.
TEST(WebView, TheEnginesStartLeavesTheEnvironmentWhereItIs) {
    testkit::TempDir dir("webenv");
    std::ofstream(dir.path() / "a.html") << "<html><head><title>a</title></head><body><p>a</p></body></html>";
    Dialog page(nullptr);
    page.SetTemplate("host", WS_POPUP, Size{200, 300});
    page.CreateModeless();
    // Taken after the dialog is up and before the view is made, so only the view's creation and
    // the engine's start lie between the two readings.
    char** const array = environ;
    const size_t count = EnvironmentSize();
    WebView view;
    view.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 120, 440}, &page, 10021);
    ASSERT_TRUE(view.Navigate((dir.path() / "a.html").string()));
    EXPECT_EQ(view.DocumentTitle(), "a");  // read once the page is there
    // Both checks are needed: a variable added where the array has room changes only the count,
    // and an array moved to a new place keeps its count.
    EXPECT_EQ(environ, array);
    EXPECT_EQ(EnvironmentSize(), count);
}

TEST(WebView, ShowsALocalGbkPageWithItsStyleSheetBeside) {
    testkit::TempDir dir("webview");
    // The page names no charset, so its title and text come out right only if the view takes the
    // bytes in the encoding of this file's literals.
    std::ofstream(dir.path() / "help.html") << "<html><head><title>帮助中心</title>"
                                               "<link rel=\"stylesheet\" href=\"css.css\"></head>"
                                               "<body><h1>常见问题</h1><p>业务咨询</p></body></html>";
    std::ofstream(dir.path() / "css.css") << "h1 { color: #ff0000; }";
    Host h;
    ASSERT_TRUE(h.view.Navigate((dir.path() / "help.html").string()));
    EXPECT_EQ(h.view.DocumentTitle(), "帮助中心");  // read once the page is there
    EXPECT_EQ(h.view.LoadedCount(), 1);
    EXPECT_FALSE(h.view.LastLoadFailed());
    EXPECT_NE(h.view.DocumentText().find("业务咨询"), std::string::npos);

    // A missing file is still a navigation: Navigate returns true, an error page is shown, and
    // only LastLoadFailed tells it from a page that loaded.
    EXPECT_TRUE(h.view.Navigate((dir.path() / "missing.html").string()));
    EXPECT_NE(h.view.DocumentText().find("无法显示该网页"), std::string::npos);
    EXPECT_TRUE(h.view.LastLoadFailed());
    EXPECT_FALSE(h.view.Navigate("javascript:alert(1)"));
    EXPECT_FALSE(h.view.Navigate("ftp://127.0.0.1/x"));
    // The help page and the missing one. The two refused addresses do not count.
    EXPECT_EQ(h.view.NavigationCount(), 2);
}

TEST(WebView, PrintsTheShownPageAfterThePrintDialog) {
    testkit::TempDir dir("webprint");
    std::ofstream(dir.path() / "voucher.html") << "<html><head><title>签购单</title></head><body><p>金额 100.00</p></body></html>";
    // The value is the stem of the output files: the first print becomes lp.1.pdf, the next
    // lp.2.pdf.
    testkit::ScopedEnv printer("SUITE_PRINTER", dir.str() + "/lp");
    Host h;
    ASSERT_TRUE(h.view.Navigate((dir.path() / "voucher.html").string()));
    // The hook's result is the user's answer: false cancels, true prints.
    SetPrintDialogHook([] { return false; });
    EXPECT_FALSE(h.view.Print()) << "cancelled in the dialog";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "lp.1.pdf"));
    SetPrintDialogHook([] { return true; });
    EXPECT_TRUE(h.view.Print());
    // Number 1, although this is the second call: the cancelled print used up no number.
    EXPECT_EQ(PagePrinter::LastPdfFile(), dir.str() + "/lp.1.pdf");
    EXPECT_GT(std::filesystem::file_size(dir.path() / "lp.1.pdf"), 500u);
    // Needs the pdftotext tool. Reading the text back shows that the page was printed as text and
    // not merely as a picture.
    ASSERT_EQ(std::system(("pdftotext " + dir.str() + "/lp.1.pdf " + dir.str() + "/lp.txt").c_str()), 0);
    // The amount is plain ASCII, so the search does not depend on the encoding pdftotext writes.
    EXPECT_NE(ReadFile(dir.str() + "/lp.txt").find("100.00"), std::string::npos) << "the page's text is printed";
    {
        // The folder does not exist, so the output cannot be written. The setting returns to the
        // working stem at the end of the block, before the next print.
        testkit::ScopedEnv none("SUITE_PRINTER", dir.str() + "/missing/lp");
        EXPECT_FALSE(h.view.Print()) << "no printer";
    }
    // The page's own print command goes the same way.
    std::ofstream(dir.path() / "self.html") << "<html><body onload=\"window.print()\"><p>打印签购单</p></body></html>";
    ASSERT_TRUE(h.view.Navigate((dir.path() / "self.html").string()));
    // The load event starts this print, so there is no result to read and the file is the sign. It
    // is number 2: the failed print took none either.
    EXPECT_TRUE(PumpMessagesUntil([&] { return std::filesystem::exists(dir.path() / "lp.2.pdf"); }, 10s));
    SetPrintDialogHook(nullptr);
}

// The print dialog and the page's printing run the events: the view may be
// closed or destroyed meanwhile, the page's own print command still on the
// engine's stack.
namespace {
// Global, so that the hook, a plain function, can destroy the host from within the print call.
std::unique_ptr<Host> g_printHost;
bool g_closeLater = false;
bool CloseThePrintingView() {
    // Directly, the view is gone before the dialog has answered; posted, it goes when the events
    // next run, with the print already under way.
    if (g_closeLater)
        RunOnUiThread([] { g_printHost.reset(); });
    else
        g_printHost.reset();
    // The answer is yes in both modes, so the print does not stop for a cancelled dialog but has
    // to notice that its view is gone.
    return true;
}
}  // namespace

TEST(WebView, AViewClosedWhileItPrintsEndsThePrintAndNothingElse) {
    testkit::TempDir dir("webclose");
    std::ofstream(dir.path() / "voucher.html") << "<html><head><title>签购单</title></head><body><p>金额 1.00</p></body></html>";
    std::ofstream(dir.path() / "self.html") << "<html><body onload=\"window.print()\"><p>打印签购单</p></body></html>";
    testkit::ScopedEnv printer("SUITE_PRINTER", dir.str() + "/lp");
    SetPrintDialogHook(CloseThePrintingView);
    // Four combinations: closed in the dialog or later, with the print asked for by the program or
    // by the page.
    for (const bool later : {false, true})
        for (const bool pageAsks : {false, true}) {
            SCOPED_TRACE(std::string(later ? "closed while it prints" : "closed in the dialog") +
                         (pageAsks ? ", the page's print" : ", the program's print"));
            g_closeLater = later;
            g_printHost = std::make_unique<Host>();
            ASSERT_TRUE(g_printHost->view.Navigate((dir.path() / (pageAsks ? "self.html" : "voucher.html")).string()));
            // A print started by the page returns nothing to the test, so the sign is that the
            // host has gone. The program's own call must return false, and it does so after the
            // object it was called on was destroyed.
            if (pageAsks)
                EXPECT_TRUE(PumpMessagesUntil([] { return !g_printHost; }, 10s));
            else
                EXPECT_FALSE(g_printHost->view.Print());
            EXPECT_FALSE(g_printHost);
            PumpMessagesFor(200ms);  // what the engine had under way ends without a view
        }
    SetPrintDialogHook(nullptr);
    // The layer goes on showing and printing pages.
    Host h;
    // A fresh view after the four closings: a print left marked as running would show here.
    ASSERT_TRUE(h.view.Navigate((dir.path() / "voucher.html").string()));
    SetPrintDialogHook([] { return true; });
    EXPECT_TRUE(h.view.Print());
    SetPrintDialogHook(nullptr);
}

TEST(WebView, FetchesWebPagesByTheirCharsetAndShowsAnErrorPageWithoutAServer) {
    sim::PortalServer portal;
    portal.page("public/callcenter_kf.jsp", "<html><body>在线客服</body></html>");
    // Written as bytes because the literals of this file are in another encoding. The header's
    // charset has to be followed for the text to match the literal searched for below.
    portal.page("utf8.html", "<html><body>\xe5\xae\xa2\xe6\x9c\x8d</body></html>", "text/html; charset=UTF-8");
    Host h;
    ASSERT_TRUE(h.view.Navigate(portal.baseUrl() + "public/callcenter_kf.jsp"));
    // Navigate only starts the fetch, so the text may not be read as the page's until the count
    // has gone up.
    EXPECT_TRUE(h.view.IsLoading());
    ASSERT_TRUE(PumpMessagesUntil([&] { return h.view.LoadedCount() == 1; }, 10s));
    EXPECT_NE(h.view.DocumentText().find("在线客服"), std::string::npos);
    EXPECT_EQ(portal.countOf("public/callcenter_kf.jsp"), 1u);

    ASSERT_TRUE(h.view.Navigate(portal.baseUrl() + "utf8.html"));
    // The count goes on over the life of the view: 1 and 2 for the two pages, then 3 for the
    // failed load.
    ASSERT_TRUE(PumpMessagesUntil([&] { return h.view.LoadedCount() == 2; }, 10s));
    EXPECT_NE(h.view.DocumentText().find("客服"), std::string::npos);

    const std::string closed = "http://127.0.0.1:1/nothing";
    ASSERT_TRUE(h.view.Navigate(closed));
    ASSERT_TRUE(PumpMessagesUntil([&] { return h.view.LoadedCount() == 3; }, 10s));
    EXPECT_TRUE(h.view.LastLoadFailed());
    // The view keeps the address asked for and not one of the error page, whose text names it as
    // well.
    EXPECT_EQ(h.view.LocationUrl(), closed);
    EXPECT_NE(h.view.DocumentText().find("无法显示该网页"), std::string::npos);
    EXPECT_NE(h.view.DocumentText().find(closed), std::string::npos);
}

TEST(WebView, RunsThePagesScriptsAndLoadsItsPicturesFromTheServer) {
    sim::PortalServer portal;
    // A GBK page declared in its meta tag only; its script writes the sum and
    // the picture's size once the picture has arrived.
    portal.page("notice.html",
                "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">"
                "<title>公告</title></head><body><p id=\"sum\"></p><p id=\"pic\"></p>"
                "<img src=\"pic.png\" onload=\"document.getElementById('pic').textContent="
                "'图片 ' + this.naturalWidth + 'x' + this.naturalHeight\">"
                "<script>document.getElementById('sum').textContent = '脚本结果 ' + (6 * 7);"
                "document.title = document.title + '已读';</script></body></html>",
                "text/html");
    // The size comes from decoding the same bytes with Image, so the test holds no number that a
    // new sample picture would make wrong.
    const std::string png = testkit::SamplePicture("pic.png");
    portal.page("pic.png", png, "image/png");
    Image picture;
    ASSERT_TRUE(picture.LoadFromMemory(png.data(), png.size()));
    Host h;
    ASSERT_TRUE(h.view.Navigate(portal.baseUrl() + "notice.html"));
    ASSERT_TRUE(PumpMessagesUntil([&] { return h.view.LoadedCount() == 1; }, 10s));
    EXPECT_FALSE(h.view.LastLoadFailed());
    EXPECT_EQ(h.view.DocumentTitle(), "公告已读");
    const std::string text = h.view.DocumentText();
    // The page's source holds only 6 * 7, so 42 can appear only if the script ran.
    EXPECT_NE(text.find("脚本结果 42"), std::string::npos) << text;
    EXPECT_NE(text.find("图片 " + std::to_string(picture.GetWidth()) + "x" + std::to_string(picture.GetHeight())),
              std::string::npos)
        << text;
    EXPECT_EQ(portal.countOf("pic.png"), 1u);
}

TEST(WebView, RefusesOtherSchemesAndPopUpsThePageAsksFor) {
    sim::PortalServer portal;
    portal.page("other.html", "<html><body>另一页</body></html>");
    // The script tries a pop-up at once and leaves for another scheme on a zero timer. The mark it
    // adds after 300 ms tells the test that both attempts are over and that the page is still
    // alive.
    portal.page("page.html",
                "<html><body><p id=\"r\"></p><script>"
                "document.getElementById('r').textContent = '弹出 ' + (window.open('other.html') === null);"
                "setTimeout(function() { location.href = 'ftp://127.0.0.1/x'; }, 0);"
                "setTimeout(function() { document.getElementById('r').textContent += ' 完'; }, 300);"
                "</script></body></html>");
    Host h;
    ASSERT_TRUE(h.view.Navigate(portal.baseUrl() + "page.html"));
    ASSERT_TRUE(PumpMessagesUntil([&] { return h.view.LoadedCount() == 1; }, 10s));
    ASSERT_TRUE(PumpMessagesUntil([&] { return h.view.DocumentText().find("完") != std::string::npos; }, 5s));
    EXPECT_NE(h.view.DocumentText().find("弹出 true"), std::string::npos) << h.view.DocumentText();
    // Only the program's own call counts; what the page tried leaves the count and the address as
    // they were.
    EXPECT_EQ(h.view.NavigationCount(), 1);
    EXPECT_EQ(h.view.LocationUrl(), portal.baseUrl() + "page.html");
    EXPECT_EQ(portal.countOf("other.html"), 0u);
    for (const char* refused : {"javascript:alert(1)", "ftp://127.0.0.1/x", "data:text/html,x", "about:blank"})
        EXPECT_FALSE(h.view.Navigate(refused)) << refused;
    EXPECT_EQ(h.view.NavigationCount(), 1);
}

TEST(WebView, AChannelCarriesTextsAndBytesBetweenThePageAndTheProgram) {
    sim::PortalServer portal;
    portal.page("channel.html",
                "<html><body><p id=\"t\"></p><p id=\"b\"></p><script>"
                "new QWebChannel(qt.webChannelTransport, function (ch) {"
                "  var echo = ch.objects.echo;"
                "  echo.received.connect(function (t) { document.getElementById('t').textContent = t; });"
                "  echo.receivedBytes.connect(function (b) { document.getElementById('b').textContent = atob(b).length; });"
                "  echo.closed.connect(function () { document.getElementById('b').textContent += ' 关'; });"
                "  echo.send('你好');"
                "});</script></body></html>");
    Host h;
    std::vector<std::pair<std::string, std::string>> heard;
    // Opened before Navigate, so the object is there when the page's script asks the channel for
    // it. The page sends one text; the handler answers with that text and its origin, then with
    // 1000 bytes.
    h.view.OpenChannel("echo", [&](const std::string& text, const std::string& origin) {
        heard.emplace_back(text, origin);
        h.view.Send("echo", text + " " + origin);
        // Bytes of 0xff are not valid UTF-8, so they could not pass as text. The page gets them in
        // base64, and the length it shows is that of the decoded data.
        h.view.SendBytes("echo", std::string(1000, '\xff'));
    });
    ASSERT_TRUE(h.view.Navigate(portal.baseUrl() + "channel.html"));
    // The bytes are sent last, so once their length shows, the text answer has been sent too.
    ASSERT_TRUE(PumpMessagesUntil([&] { return h.view.DocumentText().find("1000") != std::string::npos; }, 10s))
        << h.view.DocumentText();
    std::string origin = portal.baseUrl();
    origin.pop_back();  // no closing '/'
    ASSERT_EQ(heard.size(), 1u);
    // The handler gets UTF-8, while DocumentText answers in the encoding of the literals here;
    // hence the conversion in this check and none in the search below.
    EXPECT_EQ(heard[0].first, platform::GbkToUtf8("你好").text);
    EXPECT_EQ(heard[0].second, origin);
    EXPECT_NE(h.view.DocumentText().find("你好 " + origin), std::string::npos) << h.view.DocumentText();
    // The page hears of the close through its own signal and adds its mark after the length, which
    // gives the text waited for.
    h.view.CloseChannel("echo");
    EXPECT_TRUE(PumpMessagesUntil([&] { return h.view.DocumentText().find("1000 关") != std::string::npos; }, 5s));
}

// The profile belongs to the process: each run of the view is a program of its own.
TEST(WebView, KeepsThePagesCookiesInTheProgramsProfileForItsNextRun) {
    testkit::TempDir dir("webprofile");
    sim::PortalServer portal;
    // The max-age makes it a lasting cookie; without one it would be a session cookie and end with
    // the engine.
    portal.page("set.html", "<html><body>set<script>document.cookie = 'kept=1; max-age=86400; path=/';"
                            "</script></body></html>");
    portal.page("read.html", "<html><body><p id=\"c\"></p><script>"
                             "document.getElementById('c').textContent = '[' + document.cookie + ']';"
                             "</script></body></html>");
    // Runs the page program once on the given profile and returns what it printed, or a text
    // telling how it failed. The child inherits the variable, which is put back when the call
    // returns.
    const auto run = [&](const std::filesystem::path& profile, const std::string& page) {
        testkit::ScopedEnv env("SUITE_WEB_PROFILE", profile.string());
        const std::string command = "'" PAGE_TEXT_PROGRAM "' '" + portal.baseUrl() + page + "'";
        std::string out;
        FILE* p = ::popen(command.c_str(), "r");
        if (!p) return std::string("no run");
        char buffer[4096];
        // Reads to the end before pclose, so the program can write its whole text without meeting
        // a closed pipe.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        const int status = ::pclose(p);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return out;
        return (WIFSIGNALED(status) ? "failed by signal " + std::to_string(WTERMSIG(status))
                                    : "failed with status " + std::to_string(WEXITSTATUS(status))) +
               ": " + out;
    };
    // Neither folder is made here: the program has to create its own, which is why the folder's
    // mode is checked below.
    const auto mine = dir.path() / "webdata", other = dir.path() / "other";
    std::string first;
    {
        // The engine writes the cookie late, at its store's close: its shutdown must come after.
        testkit::ScopedEnv copy("PAGE_TEXT_STORE_AT_END", (dir.path() / "at-end").string());
        first = run(mine, "set.html");
    }
    ASSERT_NE(first.find("set"), std::string::npos) << first;
    EXPECT_NE(ReadFile((dir.path() / "at-end").string()).find("kept"), std::string::npos)
        << "the cookie is in the profile's store as the engine's shutdown begins";
    bool stored = false, written = false;  // the store, and the cookie in its file (or journal)
    for (const auto& f : std::filesystem::recursive_directory_iterator(mine)) {
        const std::string name = f.path().filename().string();
        stored = stored || name == "Cookies";
        // The prefix also takes in files beside the store whose names begin the same way. The
        // result is not asserted, only added to the message if the next run lacks the cookie.
        written = written || (name.rfind("Cookies", 0) == 0 && ReadFile(f.path().string()).find("kept") != std::string::npos);
    }
    EXPECT_TRUE(stored) << "no cookie store in the profile folder";
    struct stat st {};
    ASSERT_EQ(::stat(mine.c_str(), &st), 0);
    // The mask drops the file-type bits; what is left must give access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A failure says which run lost it: the first (how it ended, and whether
    // its store's file holds the cookie) or the next.
    const std::string next = run(mine, "read.html");
    // The page puts brackets round its cookies, so a run without any shows [] and can be told from
    // a page that printed nothing.
    EXPECT_NE(next.find("[kept=1]"), std::string::npos)
        << "the next run has the cookie; the first run showed: " << first << "; in its store: " << written
        << "; the next run showed: " << next;
    EXPECT_NE(run(other, "read.html").find("[]"), std::string::npos) << "another profile has none";
}

TEST(PopupMenu, KeepsPicturesGreyingAndTextsAndTracksAtAnEdge) {
    PopupMenu menu({{32777, "角色管理"}, {32798, "对接收银软件"}, {32796, "密保设置"}});
    EXPECT_TRUE(menu.SetItemBitmap(32777, "/x/164.bmp"));
    EXPECT_TRUE(menu.GrayItem(32798));
    EXPECT_TRUE(menu.SetItemText(32796, "密保修改"));
    EXPECT_FALSE(menu.GrayItem(1));

    std::vector<MenuItem> seen;
    Point at;
    // The hook takes the place of the user: it notes what would be shown and where, and its result
    // is the id chosen.
    auto old = SetPopupMenuHook([&](const std::vector<MenuItem>& items, Point p) {
        seen = items;
        at = p;
        return 32798u;  // greyed: never chosen
    });
    // The hook picks the greyed entry, and Track turns that into 0, the answer for nothing chosen.
    EXPECT_EQ(menu.Track(TPM_RIGHTALIGN, {700, 30}, 0), 0u);
    SetPopupMenuHook(old);
    // Read by position: the entries must arrive in the order given, each change made to the entry
    // with its id and the failed one without effect.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].bitmap, "/x/164.bmp");
    EXPECT_TRUE(seen[1].grayed);
    EXPECT_EQ(seen[2].text, "密保修改");
    EXPECT_EQ(at.x, 700);
    EXPECT_EQ(platform::ui::testing::LastPopupMenuFlags(), TPM_RIGHTALIGN);
}

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/plugin_abi.h"
#include "commonui/ui_button.h"
#include "companion_frame.h"
#include "mainwnd/background_work.h"
#include "mainwnd/companion_channels.h"
#include "mainwnd/companion_entry.h"
#include "platform/process.h"
#include "platform/ui/top_level.h"
#include "testkit/temp_dir.h"

namespace {

using namespace std::chrono_literals;

template <class F>
bool PumpUntil(F done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        platform::ui::PumpMessages();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The lines a program of that id wrote, without the id.
std::vector<std::string> LinesOf(const fs::path& file, int pid) {
    std::vector<std::string> out;
    const std::string prefix = std::to_string(pid) + " ";
    for (const auto& l : Lines(file))
        if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::count(lines.begin(), lines.end(), line));
}

// The main window with the companion steps and the stand-in alertwindow in
// its program directory, heartbeats every 200 ms.
class NotifierFrame : public CompanionFrame {
protected:
    void SetUp() override {
        CompanionFrame::SetUp();
        ctx.m_strUrl = "http://127.0.0.1:1/";  // refused at once: the workers' posts end quickly
        fs::create_symlink(fs::path(COMPANION_STUB_DIR) / "alertwindow", dir / "alertwindow");
        OpenWithCompanions();
    }
    fs::path log() const { return dir / "alertwindow.log"; }
    // Waits for the handshake of the program the manager started.
    int Handshake() {
        int pid = 0;
        EXPECT_TRUE(PumpUntil([&] {
            pid = channels->notifier()->startedPid();
            return pid > 0 && channels->notifier()->companion() != 0 && Has(LinesOf(log(), pid), "notify 100 0");
        }));
        return pid;
    }
    testkit::TempDir session{"session"};
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (session.path() / "registry").string()};
    testkit::ScopedEnv config{"XDG_CONFIG_HOME", (session.path() / "config").string()};
    testkit::ScopedEnv data{"XDG_DATA_HOME", (session.path() / "data").string()};
    testkit::ScopedEnv unread{"ALERT_STUB_UNREAD", "7"};
};

TEST_F(NotifierFrame, HandshakeUserDataHeartbeatsAndTheUnreadCount) {
    const int pid = Handshake();
    ASSERT_GT(pid, 0);
    const auto lines = LinesOf(log(), pid);
    EXPECT_EQ(lines.at(0), "start " + std::to_string(frame->GetSafeHwnd()) + " show=0");  // hidden, our handle
    // The records carry the text and its zero.
    EXPECT_TRUE(Has(lines, "copydata 500 cashier01 10"));
    EXPECT_TRUE(Has(lines, "copydata 600 店长 5"));
    EXPECT_EQ(platform::ui::ProcessOfWindow(channels->notifier()->companion()), std::uint32_t(pid));
    // (100, 7) comes back: three blanks and the number on the message button.
    auto* button = dynamic_cast<CUIButton*>(frame->control(1078));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return button->GetCaption() == "   7"; }));
    EXPECT_TRUE(PumpUntil([&] { return Count(LinesOf(log(), pid), "heartbeat") >= 2; }));
    EXPECT_TRUE(channels->notifier()->running());
    // The exit tells it to end.
    frame->OnExit();
    EXPECT_TRUE(PumpUntil([&] { return Has(LinesOf(log(), pid), "exit"); }));
}

TEST_F(NotifierFrame, WayHomeRestoresTheWindow) {
    frame->ShowWindow(platform::ui::SW_MINIMIZE);
    platform::ui::PumpMessages();
    testkit::ScopedEnv home{"ALERT_STUB_HOME", "1"};
    RestartNoticeProgram(*frame);  // a new program, which also asks to go home
    ASSERT_GT(Handshake(), 0);
    EXPECT_TRUE(PumpUntil([&] { return !platform::ui::IsIconic(frame->GetSafeHwnd()); }));
}

TEST_F(NotifierFrame, RebindLeavesOneHeartbeatAndTheNewHandle) {
    const int first = Handshake();
    ASSERT_GT(first, 0);
    RestartNoticeProgram(*frame);
    const int second = Handshake();
    ASSERT_GT(second, 0);
    ASSERT_NE(second, first);
    EXPECT_TRUE(Has(LinesOf(log(), first), "notify 0 0"));
    EXPECT_TRUE(PumpUntil([&] { return Has(LinesOf(log(), first), "exit"); }));
    // The old runner saw its program end and left the new handle alone.
    platform::ui::PumpMessagesFor(600ms);
    EXPECT_EQ(platform::ui::ProcessOfWindow(channels->notifier()->companion()), std::uint32_t(second));
    // One heartbeat thread: about five beats a second, not ten; none to the old program.
    const int before = Count(LinesOf(log(), second), "heartbeat");
    platform::ui::PumpMessagesFor(1000ms);
    const int beats = Count(LinesOf(log(), second), "heartbeat") - before;
    EXPECT_GE(beats, 1);  // a loaded machine may lag, never run ahead
    EXPECT_LE(beats, 7);
    const auto old = LinesOf(log(), first);
    const auto end = std::find(old.begin(), old.end(), "notify 0 0");
    EXPECT_EQ(std::count(end, old.end(), "heartbeat"), 0);
}

TEST_F(NotifierFrame, AnAlertwindowThisProgramDidNotStartGetsNoUserData) {
    const int ours = Handshake();
    ASSERT_GT(ours, 0);
    const auto companion = channels->notifier()->companion();
    platform::Process stranger;
    ASSERT_EQ(stranger.Start(dir / "alertwindow", {std::to_string(frame->GetSafeHwnd())}), platform::ProcessError::Ok);
    EXPECT_TRUE(PumpUntil([&] { return !LinesOf(log(), stranger.pid()).empty(); }));
    platform::ui::PumpMessagesFor(500ms);
    for (const auto& line : LinesOf(log(), stranger.pid())) EXPECT_EQ(line.find("copydata"), std::string::npos) << line;
    EXPECT_FALSE(Has(LinesOf(log(), stranger.pid()), "notify 100 0"));
    EXPECT_EQ(channels->notifier()->companion(), companion);
    stranger.Kill();
    (void)stranger.Wait(2000ms);
}

// ---- terminal update ----

void WriteTerminalParams(const fs::path& db, const std::string& support, const std::string& pos,
                         const std::string& last) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    const std::string text = "create table Ter_information(Param_name text, Param_type text, Param_val text);"
                             "insert into Ter_information values('TMS_isSupport','s','" + support + "');"
                             "insert into Ter_information values('TMS_PosVersion','s','" + pos + "');"
                             "insert into Ter_information values('TMS_pos_lastversion','s','" + last + "');";
    EXPECT_EQ(sqlite3_exec(h, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
}

TEST(TermUpdateRun, StartsAndWaitsForTermfleetOnlyWhenDue) {
    const struct {
        const char *support, *pos, *last;
        bool runs;
    } cases[] = {{"YES", "100", "200", true}, {"YES", "200", "200", false}, {"yes", "100", "200", false},
                 {"YES", "", "200", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.support) + "/" + c.pos + "/" + c.last);
        testkit::TempDir dir{"tms"};
        fs::create_symlink(fs::path(COMPANION_STUB_DIR) / "companion_stub", dir.path() / "termfleet");
        dir.write("termfleet.hold", "");  // the stand-in runs until the test lets it go
        WriteTerminalParams(dir.path() / "brisko.sqlite", c.support, c.pos, c.last);
        HostContext ctx;
        ctx.m_strAppDir = dir.str() + "/";
        platform::StopFlag stop;
        bool ran = false;
        std::thread update([&] { ran = RunTermUpdate(ctx, stop); });
        int idleDuring = -1;
        if (c.runs) {
            // While termfleet runs the flag says so.
            for (int i = 0; i < 1000 && !fs::exists(dir.path() / "termfleet.calls"); ++i)
                std::this_thread::sleep_for(5ms);
            idleDuring = ctx.m_nTmsIdle;
            dir.write("termfleet.go", "");
        }
        update.join();
        EXPECT_EQ(ran, c.runs);
        EXPECT_EQ(ctx.m_nTmsIdle, 1);
        if (c.runs) {
            EXPECT_EQ(idleDuring, 0);
            EXPECT_EQ(dir.read("termfleet.calls"), "|show=1\nend\n");  // no arguments, shown, waited for
        } else {
            EXPECT_FALSE(fs::exists(dir.path() / "termfleet.calls"));
        }
    }
}

}  // namespace

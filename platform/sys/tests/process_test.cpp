#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <testkit/temp_dir.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "platform/open_url.h"
#include "platform/process_output.h"

namespace {

using namespace std::chrono_literals;
using platform::ProcessError;

TEST(Process, ShowStateGoesToThatStartOnly) {
    testkit::TempDir dir;
    testkit::ScopedEnv inherited("SUITE_SHOW_STATE", "5");  // as a program started shown sees it
    EXPECT_EQ(platform::StartupShowState(1), 5);
    const struct {
        int show;
        const char* seen;
    } cases[] = {{0, "0"}, {1, "1"}, {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        platform::Process p;
        ASSERT_EQ(p.Start("/bin/sh", {"-c", "printf '%s' \"$SUITE_SHOW_STATE\" > show.txt"}, dir.path(), c.show),
                  ProcessError::Ok);
        ASSERT_EQ(p.Wait(5s), ProcessError::Ok);
        EXPECT_EQ(dir.read("show.txt"), c.seen);
    }
    testkit::ScopedEnv none("SUITE_SHOW_STATE", std::nullopt);
    EXPECT_EQ(platform::StartupShowState(1), 1);
}

TEST(Process, StartsWithArgumentsAndWaits) {
    testkit::TempDir dir;
    platform::Process p;
    // Arguments arrive as they are: no shell splits or expands them.
    ASSERT_EQ(p.Start("/bin/sh", {"-c", "printf '%s|' \"$@\" > out.txt; exit 7", "sh", "a b", "$(x)", "温馨"}, dir.path()),
              ProcessError::Ok);
    EXPECT_GT(p.pid(), 0);
    int code = -1;
    ASSERT_EQ(p.Wait(5s, &code), ProcessError::Ok);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(dir.read("out.txt"), "a b|$(x)|温馨|");
    EXPECT_FALSE(p.Running());
    EXPECT_EQ(p.Wait(0ms, &code), ProcessError::Ok);  // waiting again gives the same
    EXPECT_EQ(code, 7);
}

// Captured, the program's output and errors come to the starter in the order
// written, while it runs and to the end; a start without capture reads nothing.
TEST(Process, CapturedOutputIsReadWhileRunningAndToTheEnd) {
    platform::Process p;
    ASSERT_EQ(p.StartCapturingOutput("/bin/sh", {"-c", "echo ready; echo oops >&2; exec sleep 5"}),
              ProcessError::Ok);
    std::string got;
    for (int i = 0; i < 500 && got.find("oops") == std::string::npos; ++i) {
        std::this_thread::sleep_for(5ms);
        got += p.ReadOutput();
    }
    EXPECT_EQ(got, "ready\noops\n") << "read while the program waits";
    EXPECT_EQ(p.ReadOutput(), "") << "nothing new: no wait";
    EXPECT_TRUE(p.Running());
    p.Kill();
    ASSERT_EQ(p.Wait(5s), ProcessError::Ok);

    platform::Process q;
    ASSERT_EQ(q.StartCapturingOutput("/bin/sh", {"-c", "head -c 20000 /dev/zero | tr '\\0' x"}), ProcessError::Ok);
    ASSERT_EQ(q.Wait(5s), ProcessError::Ok);
    EXPECT_EQ(q.ReadOutput(), std::string(20000, 'x'));
    platform::Process moved(std::move(q));
    EXPECT_EQ(moved.ReadOutput(), "");

    platform::Process plain;
    ASSERT_EQ(plain.Start("/bin/true"), ProcessError::Ok);
    ASSERT_EQ(plain.Wait(5s), ProcessError::Ok);
    EXPECT_EQ(plain.ReadOutput(), "");
    EXPECT_EQ(platform::Process().StartCapturingOutput("/no/such/program"), ProcessError::NotFound);
}

TEST(Process, TimesOutAndKills) {
    platform::Process p;
    ASSERT_EQ(p.Start("sleep", {"30"}), ProcessError::Ok);
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(p.Wait(20ms), ProcessError::Timeout);
    p.Kill();
    int code = 0;
    ASSERT_EQ(p.Wait(5s, &code), ProcessError::Ok);
    EXPECT_EQ(code, 128 + SIGKILL);
}

TEST(Process, BadProgramsAreReported) {
    testkit::TempDir dir;
    const auto plain = dir.write("not-a-program", "data");
    const struct {
        std::filesystem::path program;
        std::vector<std::string> args;
        ProcessError e;
    } cases[] = {
        {dir.path() / "missing", {}, ProcessError::NotFound},
        {"no-such-program-anywhere", {}, ProcessError::NotFound},
        {plain, {}, ProcessError::NotExecutable},
        {dir.path(), {}, ProcessError::NotExecutable},
        {"", {}, ProcessError::BadArgument},
        {"/bin/true", {std::string("a\0b", 3)}, ProcessError::BadArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.string());
        platform::Process p;
        EXPECT_EQ(p.Start(c.program, c.args), c.e);
        EXPECT_EQ(p.Wait(0ms), ProcessError::NotStarted);
    }
}

TEST(Process, OutputComesBackWithHowTheProgramEnded) {
    const struct {
        std::string script;
        std::chrono::milliseconds timeout;
        std::size_t max;
        ProcessError e;
        int code;
        bool overflow;
        std::string out;
    } cases[] = {
        {"printf 'a\\0b'; read x; exit 3", 5s, 100, ProcessError::Ok, 3, false, std::string("a\0b", 3)},
        {"printf half; kill -SEGV $$", 5s, 100, ProcessError::Ok, 128 + SIGSEGV, false, "half"},
        {"printf early; exec sleep 30", 200ms, 100, ProcessError::Timeout, 128 + SIGKILL, false, "early"},
        {"printf early; exec 1>&-; exec sleep 30", 200ms, 100, ProcessError::Timeout, 128 + SIGKILL, false, "early"},
        {"head -c 5000 /dev/zero; exec sleep 30", 5s, 1000, ProcessError::Ok, 128 + SIGKILL, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto started = std::chrono::steady_clock::now();
        const platform::ProgramOutput r = platform::RunForOutput("/bin/sh", {"-c", c.script}, c.timeout, c.max);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
        EXPECT_EQ(r.error, c.e);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_EQ(r.overflow, c.overflow);
        if (!c.overflow) {
            EXPECT_EQ(r.out, c.out);
        }
        EXPECT_LE(r.out.size(), c.max);
    }
    EXPECT_EQ(platform::RunForOutput("no-such-program-anywhere", {}, 1s, 10).error, ProcessError::NotFound);
}

TEST(Process, FindsRunningProgramsByName) {
    testkit::TempDir dir;
    const auto copy = dir.path() / "Termfleet";
    std::filesystem::copy_file("/bin/sleep", copy);
    platform::Process p;
    ASSERT_EQ(p.Start(copy, {"30"}), ProcessError::Ok);
    std::vector<int> found;
    for (int i = 0; i < 500 && found.empty(); ++i) {
        found = platform::FindProcesses("termfleet.exe");
        if (found.empty()) std::this_thread::sleep_for(2ms);
    }
    EXPECT_NE(std::find(found.begin(), found.end(), p.pid()), found.end());
    auto self = platform::FindProcesses("platform_sys_test");
    EXPECT_NE(std::find(self.begin(), self.end(), getpid()), self.end());
    EXPECT_TRUE(platform::FindProcesses("no-such-program-running").empty());
    EXPECT_TRUE(platform::FindProcesses("").empty());
    p.Kill();
    EXPECT_EQ(p.Wait(5s), ProcessError::Ok);
}

TEST(OpenUrl, HandsOnlyWebAddressesToTheOpenerAsOneArgument) {
    testkit::TempDir dir;
    const auto log = dir.path() / "opened.txt";
    const auto opener = dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + log.string() + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    testkit::ScopedEnv path("PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin");

    const std::string url = "https://shop.example.com/portal?a=1&b=$(touch%20pwned);c='x'";
    ASSERT_EQ(platform::OpenUrl(url), platform::OpenUrlError::Ok);
    std::string text;
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(log);
        text.assign(std::istreambuf_iterator<char>(in), {});
        if (text.size() > 2 && text.back() == '\n') break;
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(text, "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));

    const struct {
        const char* url;
        platform::OpenUrlError e;
    } cases[] = {
        {"HTTP://example.com/", platform::OpenUrlError::Ok},
        {"file:///etc/passwd", platform::OpenUrlError::NotAllowed},
        {"briskoclient://pay", platform::OpenUrlError::NotAllowed},
        {"-http://x", platform::OpenUrlError::NotAllowed},
        {"", platform::OpenUrlError::NotAllowed},
        {"https://", platform::OpenUrlError::BadUrl},
        {"http:///etc", platform::OpenUrlError::BadUrl},
        {"http://a b", platform::OpenUrlError::BadUrl},
        {"http://a\nb", platform::OpenUrlError::BadUrl},
        {"http://例子", platform::OpenUrlError::BadUrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(platform::OpenUrl(c.url), c.e);
    }
    testkit::ScopedEnv noOpener("PATH", dir.path().string());
    EXPECT_EQ(platform::OpenUrl("http://example.com/"), platform::OpenUrlError::NoOpener);
}

}  // namespace

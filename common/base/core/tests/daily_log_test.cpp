#include "base/daily_log.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <thread>

#include "core_fixture.h"

namespace {

class DailyLog : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        std::filesystem::create_directory(dir_.path() / "log");
        SetLocalClock([this] { return now_; });
    }
    std::filesystem::path logFile(const char* date) const {
        return dir_.path() / "log" / ("PClog" + std::string(date) + ".log");
    }

    LocalTime now_ = At(2014, 5, 6, 9, 8, 7);
};

TEST_F(DailyLog, LinesHoldStampUserTagTwoBlanksAndText) {
    WriteLog("启动客户端", "/opt/app/shopdesk");
    host_.m_strUserId = "cashier01";
    WriteLog("数据", "获取省份数据失败！");
    WriteLog("delete table buginfo succ");
    const auto got = lines(logFile("20140506"));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "2014-05-06 09:08:07  启动客户端  /opt/app/shopdesk");
    EXPECT_EQ(got[1], "2014-05-06 09:08:07 cashier01 数据  获取省份数据失败！");
    EXPECT_EQ(got[2], "2014-05-06 09:08:07 cashier01 delete table buginfo succ  (null)");
}

TEST_F(DailyLog, LinesAfterMidnightGoToTheNextDaysFile) {
    now_ = At(2026, 12, 31, 23, 59, 59);
    WriteLog("a", "before");
    now_ = At(2027, 1, 1, 0, 0, 0);
    WriteLog("b", "after");
    EXPECT_EQ(lines(logFile("20261231")), std::vector<std::string>{"2026-12-31 23:59:59  a  before"});
    EXPECT_EQ(lines(logFile("20270101")), std::vector<std::string>{"2027-01-01 00:00:00  b  after"});
}

// The day's file stays open between lines; whatever happens to it or its
// folder in between, later lines land in the file now at the path.
TEST_F(DailyLog, LinesFollowTheFileAtThePathWhenItChangesBetweenLines) {
    namespace fs = std::filesystem;
    const fs::path file = logFile("20140506"), aside = dir_.path() / "aside.log";
    const std::string first = "2014-05-06 09:08:07  a  first", second = "2014-05-06 09:08:07  b  second",
                      third = "2014-05-06 09:08:07  c  third";
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> inFile, aside;
    } cases[] = {
        {"removed", [&] { fs::remove(file); }, {second, third}, {}},
        {"renamed away", [&] { fs::rename(file, aside); }, {second, third}, {first}},
        {"replaced",
         [&] {
             std::ofstream(aside) << "other\n";
             fs::rename(aside, file);
         },
         {"other", second, third},
         {}},
        {"folder removed: the next line is dropped", [&] { fs::remove_all(file.parent_path()); }, {third}, {}},
    };
    for (const auto& c : cases) {
        fs::remove_all(file.parent_path());
        fs::remove(aside);
        fs::create_directory(file.parent_path());
        WriteLog("a", "first");
        c.change();
        WriteLog("b", "second");
        fs::create_directories(file.parent_path());
        WriteLog("c", "third");
        EXPECT_EQ(lines(file), c.inFile) << c.name;
        EXPECT_EQ(lines(aside), c.aside) << c.name;
    }
}

// Other code closed the descriptor the log keeps (a double close), and the
// number may have gone to another file: lines still go to the day's file and
// the other file, and its descriptor, are left alone.
TEST_F(DailyLog, LinesGoToTheDaysFileWhenItsDescriptorWasClosedElsewhere) {
    namespace fs = std::filesystem;
    const fs::path file = logFile("20140506"), other = dir_.path() / "other.txt";
    const auto keptNumber = [&] {
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (fs::read_symlink(fd.path(), ec) == file) return std::stoi(fd.path().filename().string());
        }
        return -1;
    };
    for (const bool reused : {true, false}) {
        SCOPED_TRACE(reused ? "the number reused" : "the number closed");
        fs::remove(file);
        WriteLog("a", "first");
        const int fd = keptNumber();
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::close(fd), 0);
        if (reused) {
            const int o = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ASSERT_GE(o, 0);
            if (o != fd) {
                ASSERT_EQ(::dup2(o, fd), fd);
                ::close(o);
            }
        }
        WriteLog("b", "second");
        EXPECT_EQ(lines(file), (std::vector<std::string>{"2014-05-06 09:08:07  a  first",
                                                         "2014-05-06 09:08:07  b  second"}));
        if (reused) {
            EXPECT_EQ(fs::file_size(other), 0u);
            EXPECT_EQ(::write(fd, "x", 1), 1) << "the other file's descriptor stays open";
            EXPECT_EQ(::close(fd), 0);
        }
    }
}

// A line cut short by a full disk (here the process's file size limit) keeps
// what was written, and the next line starts on a line of its own.
TEST_F(DailyLog, ALineCutByAFullDiskIsNotGluedToTheNext) {
    const std::filesystem::path file = logFile("20140506");
    WriteLog("a", "first");
    const auto size = std::filesystem::file_size(file);
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = was;
    full.rlim_cur = rlim_t(size + 10);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    WriteLog("b", "second");
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldSignal);
    WriteLog("c", "third");
    EXPECT_EQ(lines(file), (std::vector<std::string>{"2014-05-06 09:08:07  a  first", "2014-05-06",
                                                     "2014-05-06 09:08:07  c  third"}));
}

TEST_F(DailyLog, WithoutTheLogFolderNothingIsWrittenAnywhere) {
    std::filesystem::remove_all(dir_.path() / "log");
    WriteLog("tag", "text");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "log"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(DailyLog, OverlongLinesAreCutAndKeepTheirLineFeed) {
    WriteLog("t", std::string(100000, 'x').c_str());
    std::ifstream in(logFile("20140506"), std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kLogLineMax));
    EXPECT_EQ(all.back(), '\n');
}

TEST_F(DailyLog, LinesOfConcurrentWritersNeverInterleave) {
    SetLocalClock(nullptr);
    const std::string body(3000, 'y');  // longer than a stdio buffer
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t, &body] {
            const std::string text = std::to_string(t) + ":" + body;
            for (int i = 0; i < 200; ++i) WriteLog("worker", text.c_str());
        });
    for (auto& w : writers) w.join();
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "log"))
        for (const auto& line : lines(entry.path())) {
            ++count;
            ASSERT_EQ(line.size(), 19u + 2 + 6 + 2 + 2 + body.size()) << line.substr(0, 60);
            EXPECT_EQ(line.substr(19, 10), "  worker  ");
        }
    EXPECT_EQ(count, 800u);
}

}  // namespace

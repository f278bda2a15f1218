#include "platform/serial_port.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <testkit/temp_dir.h>

#include <atomic>
#include <condition_variable>
#include <optional>

namespace {

using namespace std::chrono_literals;
using platform::SerialError;
using platform::SerialPort;

// A pseudo-terminal standing in for the device: the test holds the far end and
// maps a COM number to the near end through SUITE_COM<n>.
class Pty {
public:
    explicit Pty(int com) {
        char name[128] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        fcntl(master_, F_SETFL, O_NONBLOCK);
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        env_.emplace("SUITE_COM" + std::to_string(com), std::string(name));
        path_ = name;
    }
    ~Pty() {
        closeMaster();
        if (slave_ >= 0) close(slave_);
    }
    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    int slave() const { return slave_; }
    const std::string& path() const { return path_; }
    void closeMaster() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    void send(const std::string& bytes) const { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // What has arrived at the far end within `wait`.
    std::string take(std::size_t want, std::chrono::milliseconds wait = 2s) const {
        std::string got;
        auto end = std::chrono::steady_clock::now() + wait;
        char buf[4096];
        while (got.size() < want && std::chrono::steady_clock::now() < end) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) got.append(buf, std::size_t(n));
            else std::this_thread::sleep_for(1ms);
        }
        return got;
    }

private:
    int master_ = -1;
    // The near end stays open here too, so that closing the port does not hang
    // up the pair between test steps.
    int slave_ = -1;
    std::string path_;
    std::optional<testkit::ScopedEnv> env_;
};

TEST(SerialPort, BytesBothWaysWithTheSettingsAsked) {
    Pty pty(41);
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.Open(41, {115200, 'E', 7, 2}), SerialError::Ok);
    EXPECT_EQ(port.devicePath(), pty.path());
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slave(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
    // A pseudo-terminal keeps the speed but no character size or parity bits.
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
    ASSERT_EQ(port.Configure({9600, 'N', 8, 1}), SerialError::Ok);

    const std::string frame("\x02\x00\x10\x00\xFF\x03", 6);
    std::size_t written = 0;
    ASSERT_EQ(port.Write(frame.data(), frame.size(), 1s, &written), SerialError::Ok);
    EXPECT_EQ(written, frame.size());
    EXPECT_EQ(pty.take(frame.size()), frame);

    pty.send("\x06reply");
    char buf[6];
    std::size_t got = 0;
    ASSERT_EQ(port.Read(buf, sizeof buf, got, 2s), SerialError::Ok);
    EXPECT_EQ(std::string(buf, got), "\x06reply");

    // Fewer bytes than asked for: a time-out that tells how many came.
    pty.send("abc");
    char more[10];
    EXPECT_EQ(port.Read(more, sizeof more, got, 30ms), SerialError::Timeout);
    EXPECT_EQ(std::string(more, got), "abc");

    pty.send("stale");
    for (int i = 0; i < 100 && port.Waiting() < 5; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(port.Waiting(), 5u);
    EXPECT_EQ(port.Purge(), SerialError::Ok);
    EXPECT_EQ(port.Waiting(), 0u);
}

TEST(SerialPort, MonitorDeliversBytesAndCloseStopsIt) {
    Pty pty(42);
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.Open(42), SerialError::Ok);
    std::mutex m;
    std::condition_variable cv;
    std::string received;
    ASSERT_EQ(port.StartMonitor([&](const std::uint8_t* d, std::size_t n) {
        std::lock_guard<std::mutex> lk(m);
        received.append(reinterpret_cast<const char*>(d), n);
        cv.notify_all();
    }), SerialError::Ok);
    EXPECT_TRUE(port.monitoring());
    EXPECT_EQ(port.StartMonitor([](const std::uint8_t*, std::size_t) {}), SerialError::Busy);
    pty.send(std::string("\x02\x00" "AB", 4));
    {
        std::unique_lock<std::mutex> lk(m);
        EXPECT_TRUE(cv.wait_for(lk, 2s, [&] { return received.size() >= 4; }));
        EXPECT_EQ(received, std::string("\x02\x00" "AB", 4));
    }
    // The monitor thread sits in its wait for bytes: closing must end it at once.
    const auto start = std::chrono::steady_clock::now();
    port.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.monitoring());
    pty.send("late");
    std::this_thread::sleep_for(10ms);
    {
        std::lock_guard<std::mutex> lk(m);
        EXPECT_EQ(received.size(), 4u);
    }

    // The handler itself may close the port.
    ASSERT_EQ(port.Open(42), SerialError::Ok);
    ASSERT_EQ(port.StartMonitor([&](const std::uint8_t*, std::size_t) { port.Close(); }), SerialError::Ok);
    pty.send("x");
    for (int i = 0; i < 2000 && port.isOpen(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.Open(42), SerialError::Ok);  // and it opens again
}

// Bytes already queued when the monitor starts reach the handler at once, maybe
// before StartMonitor has returned: the handler must still be known as the
// monitor thread (a Close from it that joined itself would end the program).
TEST(SerialPort, HandlerOfBytesQueuedBeforeTheStartMayCloseOrStopAtOnce) {
    Pty pty(48);
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "close" : "stop");
        for (int round = 0; round < 100; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(port.Open(48), SerialError::Ok);
            EXPECT_FALSE(port.monitoring());
            pty.send("queued");
            for (int i = 0; i < 2000 && port.Waiting() < 6; ++i) std::this_thread::sleep_for(1ms);
            ASSERT_EQ(port.Waiting(), 6u);
            std::atomic<int> calls{0};
            std::atomic<bool> stoppedAtOnce{false};
            auto handler = [&](const std::uint8_t*, std::size_t) {
                ++calls;
                if (close)
                    port.Close();
                else
                    port.StopMonitor();
                stoppedAtOnce = !port.monitoring();
            };
            ASSERT_EQ(port.StartMonitor(handler), SerialError::Ok);
            // The port shows the monitor stopped once the handler has asked;
            // the thread itself leaves later, which on a loaded machine can
            // take long.
            for (int i = 0; i < 2000 && (port.monitoring() || (close && port.isOpen())); ++i)
                std::this_thread::sleep_for(1ms);
            EXPECT_EQ(port.isOpen(), !close);
            EXPECT_FALSE(port.monitoring());
            EXPECT_EQ(calls.load(), 1);
            port.Close();  // joins the monitor thread: the handler has returned
            EXPECT_TRUE(stoppedAtOnce.load());
        }
    }
}

TEST(SerialPort, CloseWakesABlockedReadAndWrite) {
    Pty pty(43);
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.Open(43), SerialError::Ok);
    // Nobody reads the far end: the write fills the queue and times out.
    std::vector<char> big(1 << 20, 'x');
    std::size_t written = 0;
    EXPECT_EQ(port.Write(big.data(), big.size(), 50ms, &written), SerialError::Timeout);
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, big.size());

    SerialError readResult = SerialError::Ok, writeResult = SerialError::Ok;
    std::thread reader([&] {
        char b[4];
        std::size_t got = 0;
        readResult = port.Read(b, sizeof b, got, std::chrono::milliseconds(-1));
    });
    std::thread writer([&] { writeResult = port.Write(big.data(), big.size(), std::chrono::milliseconds(-1)); });
    std::this_thread::sleep_for(20ms);
    port.Close();
    reader.join();
    writer.join();
    // Closed when the call was waiting; a heavily loaded machine may start it
    // only after the close began, which gives NotOpen. Either way it returns.
    for (SerialError r : {readResult, writeResult}) {
        SCOPED_TRACE(platform::SerialErrorText(r));
        EXPECT_TRUE(r == SerialError::Closed || r == SerialError::NotOpen);
    }
}

TEST(SerialPort, HangUpIsReportedToTheMonitorAndWriters) {
    Pty pty(44);
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.Open(44), SerialError::Ok);
    std::mutex m;
    std::condition_variable cv;
    std::optional<SerialError> failure;
    ASSERT_EQ(port.StartMonitor([](const std::uint8_t*, std::size_t) {},
                                [&](SerialError e) {
                                    std::lock_guard<std::mutex> lk(m);
                                    failure = e;
                                    cv.notify_all();
                                }),
              SerialError::Ok);
    pty.closeMaster();
    std::unique_lock<std::mutex> lk(m);
    ASSERT_TRUE(cv.wait_for(lk, 2s, [&] { return failure.has_value(); }));
    EXPECT_EQ(*failure, SerialError::IoError);
    lk.unlock();
    EXPECT_EQ(port.Write("x", 1, 100ms), SerialError::IoError);
}

TEST(SerialPort, BadInputGivesClearCodes) {
    testkit::TempDir dir;
    testkit::ScopedEnv missing("SUITE_COM45", (dir.path() / "ttyNone").string());
    testkit::ScopedEnv notTty("SUITE_COM46", "/dev/null");
    testkit::ScopedEnv unset("SUITE_COM1", std::nullopt);
    testkit::ScopedEnv off("SUITE_COM48", "");
    EXPECT_EQ(SerialPort::DevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(SerialPort::DevicePath(0), "");

    SerialPort port;
    const struct {
        int com;
        platform::SerialSettings s;
        SerialError e;
    } cases[] = {
        {0, {}, SerialError::BadPort},
        {256, {}, SerialError::BadPort},
        {-3, {}, SerialError::BadPort},
        {45, {}, SerialError::NotFound},
        {46, {}, SerialError::BadPort},
        {48, {}, SerialError::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com);
        EXPECT_EQ(port.Open(c.com, c.s), c.e);
        EXPECT_FALSE(port.isOpen());
    }
    Pty pty(47);
    ASSERT_TRUE(pty.ok());
    for (platform::SerialSettings s : {platform::SerialSettings{12345, 'N', 8, 1}, platform::SerialSettings{9600, 'X', 8, 1},
                                       platform::SerialSettings{9600, 'N', 9, 1}, platform::SerialSettings{9600, 'N', 8, 3}}) {
        SCOPED_TRACE(s.baud);
        EXPECT_EQ(port.Open(47, s), SerialError::BadSettings);
    }
    char b[4];
    std::size_t got = 0;
    EXPECT_EQ(port.Write("x", 1, 10ms), SerialError::NotOpen);
    EXPECT_EQ(port.Read(b, 4, got, 10ms), SerialError::NotOpen);
    EXPECT_EQ(port.Purge(), SerialError::NotOpen);
    EXPECT_EQ(port.StartMonitor([](const std::uint8_t*, std::size_t) {}), SerialError::NotOpen);

    ASSERT_EQ(port.Open(47), SerialError::Ok);
    SerialPort second;
    EXPECT_EQ(second.Open(47), SerialError::Busy);  // opened without sharing
    EXPECT_EQ(port.Write(nullptr, 3, 10ms), SerialError::BadArgument);
    EXPECT_EQ(port.Write(b, SerialPort::kMaxTransfer + 1, 10ms), SerialError::BadArgument);
    EXPECT_EQ(port.StartMonitor({}), SerialError::BadArgument);
    port.Close();
    EXPECT_EQ(second.Open(47), SerialError::Ok);  // free again once closed
    EXPECT_STREQ(platform::SerialErrorText(SerialError::Busy), "serial port in use");
}

}  // namespace

// The USB library's exchange on a fake bulk transport, and the real library
// loaded on this machine as it is.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "ccom_session.h"
#include "platform/module.h"
#include "testkit/temp_dir.h"

using namespace ccomlib;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Hands out scripted reads, one chunk per call; an empty deque times out.
struct FakeTransport : platform::BulkTransport {
    struct Shared {
        std::mutex m;
        std::deque<Bytes> reads;
        Bytes written;
        bool gone = false;
        bool opened = false;
        int closes = 0;
    };
    std::shared_ptr<Shared> s = std::make_shared<Shared>();

    bool Open(std::uint16_t vid, std::uint16_t pid) override {
        std::lock_guard<std::mutex> g(s->m);
        s->opened = vid == 0x1234 && pid == 0x5678;
        return s->opened;
    }
    platform::BulkResult Write(const std::uint8_t* d, int n, int) override {
        std::lock_guard<std::mutex> g(s->m);
        if (s->gone) return platform::BulkResult::NoDevice;
        s->written.insert(s->written.end(), d, d + n);
        return platform::BulkResult::Ok;
    }
    platform::BulkResult Read(std::uint8_t* buf, int cap, int& got, int timeoutMs) override {
        got = 0;
        {
            std::lock_guard<std::mutex> g(s->m);
            if (s->gone) return platform::BulkResult::NoDevice;
            if (!s->reads.empty()) {
                Bytes c = s->reads.front();
                s->reads.pop_front();
                got = std::min<int>(cap, static_cast<int>(c.size()));
                std::copy(c.begin(), c.begin() + got, buf);
                return platform::BulkResult::Ok;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return platform::BulkResult::Timeout;
    }
    void Close() override {
        std::lock_guard<std::mutex> g(s->m);
        ++s->closes;
    }
};

struct Session : ::testing::Test {
    std::shared_ptr<FakeTransport::Shared> fake;
    std::unique_ptr<CComSession> session;
    Settings settings;
    int handle = 0;
    const Bytes request = {0x08, 0x00, '1', '2', '0', '1', '0', '0', '3', '0'};

    void SetUp() override {
        auto t = std::make_unique<FakeTransport>();
        fake = t->s;
        session = std::make_unique<CComSession>(std::move(t));
        settings.vendorId = 0x1234;
        settings.productId = 0x5678;
        settings.timeoutMs = 400;
        settings.sliceMs = 10;
        handle = session->Open(settings);
        ASSERT_NE(handle, 0);
    }
    void reads(std::initializer_list<Bytes> chunks) {
        std::lock_guard<std::mutex> g(fake->m);
        for (const Bytes& c : chunks) fake->reads.push_back(c);
    }
};

Bytes frame(const std::string& body) {
    Bytes f = {static_cast<std::uint8_t>(body.size() & 0xFF), static_cast<std::uint8_t>(body.size() >> 8)};
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

}  // namespace

TEST_F(Session, ASplitReplyIsReadUntilItsDeclaredLength) {
    const Bytes reply = frame("120200" + std::string(40, 'x'));
    reads({Bytes(reply.begin(), reply.begin() + 1), Bytes(reply.begin() + 1, reply.begin() + 20),
           Bytes(reply.begin() + 20, reply.end())});
    std::uint8_t buf[1024] = {};
    int len = -1;
    ASSERT_EQ(session->ReadWrite(handle, request.data(), static_cast<int>(request.size()), buf, &len), kOk);
    EXPECT_EQ(len, static_cast<int>(reply.size()));
    EXPECT_EQ(Bytes(buf, buf + len), reply);
    EXPECT_EQ(fake->written, request);
}

TEST_F(Session, TimeOutOversizeAndAGoneDevice) {
    std::uint8_t buf[1024] = {};
    int len = -1;
    const auto t0 = std::chrono::steady_clock::now();
    reads({Bytes{0x10, 0x00, '1'}});  // a frame that never completes
    EXPECT_EQ(session->ReadWrite(handle, request.data(), 10, buf, &len), kTimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 400ms);

    reads({Bytes{0xFF, 0x03, '1', '2'}});  // 1025 bytes declared
    EXPECT_EQ(session->ReadWrite(handle, request.data(), 10, buf, &len), kReplyTooLong);
    EXPECT_EQ(len, 0);

    reads({Bytes{0x08, 0x00, '1'}});
    std::thread unplug([this] {
        std::this_thread::sleep_for(50ms);
        std::lock_guard<std::mutex> g(fake->m);
        fake->gone = true;
    });
    EXPECT_EQ(session->ReadWrite(handle, request.data(), 10, buf, &len), kDeviceGone);
    unplug.join();
    EXPECT_EQ(session->ReadWrite(handle, nullptr, 10, buf, &len), kBadArgument);
}

TEST_F(Session, ACloseFromAnotherThreadEndsAWait) {
    settings.timeoutMs = 60000;
    handle = session->Open(settings);
    std::uint8_t buf[1024] = {};
    int len = 0;
    std::thread closer([this] {
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(session->Close(handle), kOk);
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(session->ReadWrite(handle, request.data(), 10, buf, &len), kClosed);
    closer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_EQ(session->ReadWrite(handle, request.data(), 10, buf, &len), kBadArgument);  // closed now
}

TEST(CComSessionOpen, WithoutTheConfiguredDeviceNoHandle) {
    auto t = std::make_unique<FakeTransport>();
    CComSession s(std::move(t));
    EXPECT_EQ(s.Open(Settings{}), 0);
}

TEST(CComLibrary, TheRealLibraryFindsNoDeviceHereAndLeavesNothingOpen) {
    platform::Module lib;
    ASSERT_EQ(lib.Load(std::string(SUITE_BIN_DIR) + "/CComLib.so"), platform::ModuleError::Ok) << lib.lastError();
    for (const char* name : {"CCL_OpenUSB", "CCL_CloseUSB", "CCL_RSReadRx", "CCL_RSWriteTx", "CCL_USBReadWrite"})
        EXPECT_NE(lib.Find(name), nullptr) << name;
    const auto open = lib.FindAs<int (*)()>("CCL_OpenUSB");
    const auto rw = lib.FindAs<int (*)(int, const std::uint8_t*, int, std::uint8_t*, int*)>("CCL_USBReadWrite");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(open(), 0);  // no vendor and product id set
    {
        testkit::ScopedEnv vid("CCOMLIB_VENDOR_ID", "FFFF"), pid("CCOMLIB_PRODUCT_ID", "FFFE");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(open(), 0);  // ids of no device on this machine
    }
    std::uint8_t req[10] = {0x08, 0x00}, reply[1024] = {};
    int len = 0;
    EXPECT_EQ(rw(0, req, 10, reply, &len), kBadArgument);
    lib.Free();
}

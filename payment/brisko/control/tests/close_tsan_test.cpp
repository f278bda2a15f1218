// Close while the worker runs, under ThreadSanitizer: the worker, the paints
// of the page's thread and the close meet only through atomics and locks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ctrl_fixture.h"
#include "platform/event.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

struct CloseFixture : CtrlFixture {
    std::vector<std::unique_ptr<testkit::ScopedEnv>> ports;
    void SetUp() override {
        // The layer's event lock is made on first use inside a library built
        // without the sanitizer, whose guarded start the sanitizer cannot see:
        // make it before any thread of the test runs.
        platform::Event warm;
        warm.Set();
        for (int n = 1; n <= 99; ++n) ports.push_back(std::make_unique<testkit::ScopedEnv>("SUITE_COM" + std::to_string(n), ""));
        CtrlFixture::SetUp();
    }
};

}  // namespace

TEST_F(CloseFixture, CloseDuringTheFailureWaitJoinsWithinTwoSeconds) {
    ctrl->SetCaption(Order());
    std::vector<std::uint32_t> px(kCtrlWidth * kCtrlHeight);
    ctrl->OnDraw(px.data(), kCtrlWidth, kCtrlHeight, kCtrlWidth * 4);
    // Paint while the worker searches, fails and shows its failure.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (ctrl->StatusTextNow().rfind(u"T02", 0) != 0 && std::chrono::steady_clock::now() < until) {
        ctrl->OnDraw(px.data(), kCtrlWidth, kCtrlHeight, kCtrlWidth * 4);
        ctrl->dotrade(17);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(ctrl->StatusTextNow(), u"T02 没有发现刷卡器");
    const auto start = std::chrono::steady_clock::now();
    ctrl->OnClose();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(ctrl->m_bThreadAlive, 0);
    ctrl->OnDraw(px.data(), kCtrlWidth, kCtrlHeight, kCtrlWidth * 4);  // a paint after close starts nothing
    EXPECT_EQ(ctrl->m_bThreadAlive, 0);
    EXPECT_TRUE(record.seen().empty()) << "nor sends the page anywhere";
}

TEST_F(CloseFixture, CloseRightAfterTheFirstPaint) {
    ctrl->SetCaption(Order());
    ctrl->OnDraw(nullptr, 0, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    ctrl->OnClose();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

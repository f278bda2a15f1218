#include "codec/com_port_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

using namespace codec;
using namespace std::chrono_literals;

namespace {

std::string uniqueName() {
    std::random_device rd;
    return "LFT_PAY_test_" + std::to_string(rd()) + std::to_string(rd());
}

// Runs the helper and gives its exit code.
int helper(const std::string& args) {
    const int rc = std::system((std::string(SUITE_TEST_DIR "/port_lock_helper ") + args).c_str());
    return (rc >> 8) & 0xFF;
}

bool waitForState(CComPortLock& lock, int state, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (lock.GetState() == state) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

}  // namespace

TEST(ComPortLock, DoesNothingBeforeMap) {
    CComPortLock lock;
    EXPECT_EQ(lock.GetState(), -1);
    EXPECT_FALSE(lock.SetTaken());
    EXPECT_FALSE(lock.SetRequested());
    EXPECT_FALSE(lock.Release());
    EXPECT_EQ(lock.Map(""), -1);
}

TEST(ComPortLock, NewBlockIsFreeAndSecondProcessSeesTheState) {
    const std::string name = uniqueName();
    CComPortLock lock;
    ASSERT_EQ(lock.Map(name), 0);
    EXPECT_EQ(lock.GetState(), kPortFree);
    EXPECT_EQ(helper("state " + name), 10 + kPortFree);
    ASSERT_TRUE(lock.SetTaken());
    EXPECT_TRUE(lock.SetTaken());  // ours already
    EXPECT_EQ(helper("state " + name), 10 + kPortTaken);
    EXPECT_EQ(helper("take " + name), 1);  // a live holder keeps it
    lock.held = true;
    EXPECT_TRUE(lock.Release());
    EXPECT_TRUE(lock.held);  // the payment core clears its own flag
    EXPECT_EQ(helper("take " + name), 0);
}

TEST(ComPortLock, HolderHandsThePortOverWhenAsked) {
    const std::string name = uniqueName();
    CComPortLock lock(PortLockForm::CashierControl);
    ASSERT_EQ(lock.Map(name), 0);
    ASSERT_EQ(std::system((std::string(SUITE_TEST_DIR "/port_lock_helper hold ") + name + " 10000 &").c_str()), 0);
    ASSERT_TRUE(waitForState(lock, kPortTaken, 5s));
    EXPECT_FALSE(lock.SetTaken());
    EXPECT_FALSE(lock.Release());  // not ours to free
    ASSERT_TRUE(lock.SetRequested());
    ASSERT_TRUE(waitForState(lock, kPortFree, 5s));
    EXPECT_TRUE(lock.SetTaken());
    lock.held = true;
    EXPECT_TRUE(lock.Release());
    EXPECT_FALSE(lock.held);
}

TEST(ComPortLock, CrashedHolderLeavesThePortFree) {
    const std::string name = uniqueName();
    CComPortLock lock;
    ASSERT_EQ(lock.Map(name), 0);  // keeps the block alive past the helper
    EXPECT_EQ(helper("crash " + name), 3);
    EXPECT_EQ(lock.GetState(), kPortFree);
    EXPECT_TRUE(lock.SetTaken());
}

#include "codec/com_port_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

using namespace codec;
using namespace std::chrono_literals;

namespace {

std::string uniqueName() {
    std::random_device rd;
    return "LFT_PAY_test_" + std::to_string(rd()) + std::to_string(rd());
}

const char* const kHelper = SUITE_TEST_DIR "/port_lock_helper";

// Runs the helper to its end and gives its exit code.
int helper(const std::string& mode, const std::string& name) {
    platform::Process p;
    if (p.Start(kHelper, {mode, name}) != platform::ProcessError::Ok) return -1;
    int code = -1;
    if (p.Wait(10s, &code) != platform::ProcessError::Ok) return -1;
    return code;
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
    EXPECT_EQ(helper("state", name), 10 + kPortFree);
    ASSERT_TRUE(lock.SetTaken());
    EXPECT_TRUE(lock.SetTaken());  // ours already
    EXPECT_EQ(helper("state", name), 10 + kPortTaken);
    EXPECT_EQ(helper("take", name), 1);  // a live holder keeps it
    lock.held = true;
    EXPECT_TRUE(lock.Release());
    EXPECT_TRUE(lock.held);  // the payment core clears its own flag
    EXPECT_EQ(helper("take", name), 0);
}

TEST(ComPortLock, AnotherProcessAsksTheHolder) {
    const std::string name = uniqueName();
    CComPortLock lock;
    ASSERT_EQ(lock.Map(name), 0);
    EXPECT_EQ(helper("request", name), 1);  // nobody holds it: nothing to ask
    ASSERT_TRUE(lock.SetTaken());
    EXPECT_EQ(helper("request", name), 0);
    EXPECT_EQ(lock.GetState(), kPortRequested);
    EXPECT_TRUE(lock.Release());
    EXPECT_EQ(helper("state", name), 10 + kPortFree);
}

TEST(ComPortLock, HolderHandsThePortOverWhenAsked) {
    const std::string name = uniqueName();
    CComPortLock lock(PortLockForm::CashierControl);
    ASSERT_EQ(lock.Map(name), 0);
    platform::Process holder;
    ASSERT_EQ(holder.Start(kHelper, {"hold", name, "10000"}), platform::ProcessError::Ok);
    ASSERT_TRUE(waitForState(lock, kPortTaken, 5s));
    EXPECT_FALSE(lock.SetTaken());
    EXPECT_FALSE(lock.Release());  // not ours to free
    ASSERT_TRUE(lock.SetRequested());
    ASSERT_TRUE(waitForState(lock, kPortFree, 5s));
    EXPECT_TRUE(lock.SetTaken());
    int code = -1;
    EXPECT_EQ(holder.Wait(5s, &code), platform::ProcessError::Ok);
    EXPECT_EQ(code, 0);  // it gave the port up because it was asked
    lock.held = true;
    EXPECT_TRUE(lock.Release());
    EXPECT_FALSE(lock.held);
}

TEST(ComPortLock, OnlyOneOfManyRacingProcessesTakesThePort) {
    const std::string name = uniqueName();
    CComPortLock lock;
    ASSERT_EQ(lock.Map(name), 0);
    // The winner holds on until it is killed, so late starters cannot inherit the port.
    std::vector<platform::Process> racers(8);
    for (auto& p : racers) ASSERT_EQ(p.Start(kHelper, {"grab", name, "60000"}), platform::ProcessError::Ok);
    int refused = 0, holding = 0;
    for (auto& p : racers) {
        int code = -1;
        if (p.Wait(3s, &code) == platform::ProcessError::Ok) {
            EXPECT_EQ(code, 1);
            ++refused;
        } else {
            ++holding;
            p.Kill();
            (void)p.Wait(5s);
        }
    }
    EXPECT_EQ(holding, 1);
    EXPECT_EQ(refused, 7);
}

TEST(ComPortLock, CrashedHolderLeavesThePortFree) {
    const std::string name = uniqueName();
    CComPortLock lock;
    ASSERT_EQ(lock.Map(name), 0);  // keeps the block alive past the helper
    EXPECT_EQ(helper("crash", name), 3);
    EXPECT_EQ(lock.GetState(), kPortFree);
    EXPECT_TRUE(lock.SetTaken());
    ASSERT_TRUE(lock.Release());

    // A holder killed while it waits is no holder either.
    platform::Process holder;
    ASSERT_EQ(holder.Start(kHelper, {"hold", name, "30000"}), platform::ProcessError::Ok);
    ASSERT_TRUE(waitForState(lock, kPortTaken, 5s));
    holder.Kill();
    EXPECT_EQ(holder.Wait(5s), platform::ProcessError::Ok);
    EXPECT_EQ(lock.GetState(), kPortFree);
    EXPECT_TRUE(lock.SetTaken());
}

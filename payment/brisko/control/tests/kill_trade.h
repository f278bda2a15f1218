#pragma once
// The control's kill tables: one trade of the page in a process of its own on
// the test's library folder (ControlKillChild.RunsOneTrade of this program),
// SIGKILLed once it has reached a step; afterwards the port lock is checked.
#include <filesystem>
#include <functional>
#include <string>

#include "codec/com_port_lock.h"
#include "testkit/kill_child.h"
#include "testkit/temp_dir.h"

namespace brisko::test {

constexpr const char* kKillChildDir = "BRISKO_KILL_CHILD_DIR";
constexpr const char* kKillChildOrder = "BRISKO_KILL_CHILD_ORDER";

// Empty when the trade was killed at the step; else what went wrong.
inline std::string KillTradeWhen(const std::filesystem::path& dir, const std::string& caption,
                                 const std::function<bool()>& reached) {
    testkit::ScopedEnv folder(kKillChildDir, dir.string());
    testkit::ScopedEnv order(kKillChildOrder, caption);
    const std::string self = SUITE_TEST_DIR "/brisko_library_test";
    return testkit::SpawnAndKillWhen(self, {self, "--gtest_filter=ControlKillChild.RunsOneTrade"}, reached);
}

inline bool PortIsFree() {
    codec::CComPortLock lock;
    return lock.Map("LFT_PAY") == 0 && lock.GetState() == codec::kPortFree;
}

}  // namespace brisko::test

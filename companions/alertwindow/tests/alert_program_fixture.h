#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "sim/fake_notice_host.h"
#include "daily_log_file.h"
#include "testkit/temp_dir.h"
#include "testkit/program_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The real alertwindow copied into a temporary program directory (it reads
// its settings beside itself), started by a stand-in host.
class AlertProgram : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::LayOutProgram(dir.path(), {"alertwindow"});
        dir.write("config.xml", "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Info>\n<proname>shopdesk.exe</proname>\n</Info>\n");
        dir.write("config/config.ini", "商户号:898000000000001\n机构号:10000001\n终端:T0001\n");
    }
    fs::path program() const { return dir.path() / "alertwindow"; }
    // Starts it and waits for its handshake.
    void StartAndHandshake() {
        ASSERT_EQ(host.Start(program()), platform::ProcessError::Ok);
        ASSERT_TRUE(host.PumpUntil([&] { return host.companion() != 0; }));
    }
    std::string Log() const { return ReadDailyLog(dir.path()); }
    bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }
    testkit::TempDir dir{"alertprog"};
    // Its own session folder: the single-instance lock is per session, and
    // tests run side by side.
    testkit::TempDir session{"alertsession"};
    testkit::ScopedEnv runtime{"XDG_RUNTIME_DIR", session.str()};
    sim::FakeNoticeHost host;
};

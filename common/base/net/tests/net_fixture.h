#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/local_time.h"
#include "base/module_dir.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

// A simulated front end, a temporary program directory with a log folder and a
// host context record pointing at both; the clock stands at 2026-03-07 08:05:09.
class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_.path() / "log");
        SetModuleDirOverride(dir_.str());
        ClearPublicData();
        host_.m_strAppDir = dir_.str() + "/";
        host_.m_strUrl = fe_.url();
        host_.m_strInstNo = "00000000";
        host_.m_strMerchNo = "898440153990001";
        host_.m_strUserId = "cashier01";
        host_.m_strHeadSoftVer = "V1.0.20+LFT+WIN+LINUX";
        g_pubdata = &host_;
        SetLocalClock([] {
            LocalTime t;
            t.year = 2026, t.month = 3, t.day = 7, t.hour = 8, t.minute = 5, t.second = 9, t.millisecond = 45;
            return t;
        });
    }
    void TearDown() override {
        FlushBugInfo();  // the diagnostic rows go to this folder, not the next test's
        g_pubdata = nullptr;
        SetModuleDirOverride("");
        SetLocalClock(nullptr);
        ClearPublicData();
    }
    std::vector<std::string> logLines() const {
        std::ifstream in(dir_.path() / "log" / "PClog20260307.log", std::ios::binary);
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line)) out.push_back(line.substr(20));  // without the time stamp
        return out;
    }
    // The last request's JSON message.
    std::string lastBody() const {
        const auto all = fe_.requests();
        return all.empty() ? std::string() : all.back().body;
    }

    sim::FrontEndServer fe_;
    testkit::TempDir dir_{"net"};
    HostContext host_;
};

#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/local_time.h"
#include "base/module_dir.h"
#include "base/public_data.h"
#include "testkit/temp_dir.h"

// A temporary program directory with its own host context record.
class ProgramDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetModuleDirOverride(dir_.str());
        ClearPublicData();
        host_.m_strAppDir = dir_.str() + "/";
        g_pubdata = &host_;
    }
    void TearDown() override {
        g_pubdata = nullptr;
        SetModuleDirOverride("");
        SetLocalClock(nullptr);
        ClearPublicData();
    }
    std::string lookup(const char* name) {
        char buf[128] = {};
        if (!LookupNamedValue(name, buf, sizeof buf)) return "<missing>";
        return buf;
    }
    static std::vector<std::string> lines(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line)) out.push_back(line);
        return out;
    }

    testkit::TempDir dir_{"core"};
    HostContext host_;
};

inline LocalTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    LocalTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.millisecond = ms;
    return t;
}

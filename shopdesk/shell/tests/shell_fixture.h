#pragma once

#include <gtest/gtest.h>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "platform/ui/app.h"
#include "testkit/temp_dir.h"

// A program directory for the shell's windows in this process.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ui::InitUi();  // work queued for the UI thread needs it
        SetModuleDirOverride(dir.str());
        saved_ = g_pubdata;
        g_pubdata = &ctx;
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strSoftVer = "1.0.20";
    }
    void TearDown() override {
        g_pubdata = saved_;
        SetModuleDirOverride("");
    }

    testkit::TempDir dir{"shellwnd"};
    HostContext ctx;

private:
    HostContext* saved_ = nullptr;
};

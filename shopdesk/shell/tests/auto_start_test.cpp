/*
 * Checks switching the automatic start on and off, which has to keep a registry value and a
 * desktop entry in step. The fixture points the registry and the XDG folders at temporary
 * directories, so the session's own settings stay out of it.
 */
#include "shell/auto_start.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/desktop_entries.h"
#include "platform/registry.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A registry and XDG folders of the test's own, and a program directory.
struct AutoStartFixture {
    // The directories must stay declared before the ScopedEnv members: these take their paths when
    // built, and they are destroyed first.
    testkit::TempDir registry{"registry"}, desktop{"desktop"}, program{"program"};
    testkit::ScopedEnv reg{"SUITE_REGISTRY_ROOT", registry.str()};
    testkit::ScopedEnv config{"XDG_CONFIG_HOME", (desktop.path() / "config").string()};
    testkit::ScopedEnv data{"XDG_DATA_HOME", (desktop.path() / "data").string()};
    std::string dir() const { return program.str() + "/"; }
    fs::path entry() const { return desktop.path() / "config/autostart/Brisko.desktop"; }
};

TEST(AutoStart, SetDeleteAndReadTheRunValueAndTheDesktopEntry) {
    AutoStartFixture f;
    // Nothing there yet: empty command, deletion fails, setting without the relauncher writes nothing.
    EXPECT_EQ(GetAutoStartCommand(), "");
    EXPECT_EQ(DeleteAutoStart(), 1);
    EXPECT_EQ(SetAutoStart(true, f.dir()), 1);
    EXPECT_EQ(GetAutoStartCommand(), "");
    EXPECT_FALSE(fs::exists(f.entry()));

    // The presence of this file is what turns the result from 1 to 0.
    f.program.write("Automatic", "#!/bin/sh\n");
    EXPECT_EQ(SetAutoStart(true, f.dir()), 0);
    EXPECT_EQ(GetAutoStartCommand(), f.dir() + "Automatic");
    ASSERT_TRUE(fs::exists(f.entry()));
    EXPECT_EQ(platform::desktop::AutostartEntryPath("Brisko"), f.entry());

    EXPECT_EQ(SetAutoStart(false, f.dir()), 0);  // off is the deletion
    EXPECT_EQ(GetAutoStartCommand(), "");
    EXPECT_FALSE(fs::exists(f.entry()));
    EXPECT_EQ(DeleteAutoStart(), 1);  // already gone
}

TEST(AutoStart, CommandIsCutAt259Characters) {
    AutoStartFixture f;
    platform::reg::Key run;
    ASSERT_EQ(run.Create(platform::reg::Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
              platform::reg::kSuccess);
    // Written straight to the registry, since SetAutoStart would store its own command. Of the 300
    // characters, reading returns the first 259.
    ASSERT_EQ(run.SetString("Brisko", std::string(300, 'a')), platform::reg::kSuccess);
    EXPECT_EQ(GetAutoStartCommand(), std::string(259, 'a'));
}

}  // namespace

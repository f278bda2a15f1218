#include "platform/paths.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, ProgramDirHoldsTheRunningProgram) {
    const auto dir = platform::ProgramDir();
    EXPECT_TRUE(std::filesystem::exists(dir / "platform_sys_test"));
}

TEST(Paths, ModuleDirOfTheLayerIsTheProgramDirectory) {
    EXPECT_EQ(platform::ModuleDir(reinterpret_cast<const void*>(&platform::ProgramDir)),
              std::filesystem::canonical(SUITE_BIN_DIR));
    EXPECT_TRUE(platform::ModuleDir(nullptr).empty());
}

TEST(Paths, JoinMapsBackslashes) {
    const struct { const char* base; const char* rel; const char* out; } cases[] = {
        {"/opt/app", "config\\config.ini", "/opt/app/config/config.ini"},
        {"/opt/app/", "log\\PClog20261221.log", "/opt/app/log/PClog20261221.log"},
        {"/opt/app", "\\image\\bg.png", "/opt/app/image/bg.png"},
        {"/opt/app", "client.db", "/opt/app/client.db"},
        {"/opt/app", "", "/opt/app/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(platform::JoinPath(c.base, c.rel).string(), c.out);
    }
}

}  // namespace

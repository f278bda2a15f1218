/*
 * Runs the screenshot tool as a child process with a temporary directory as its argument, waits
 * for it, then checks its exit status and the PNG files it left.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "testkit/temp_dir.h"

// POSIX makes the program declare this itself. Passing it on gives the child the same environment
// as the test.
extern char** environ;

// The screenshot tool renders every control state; a broken control shows up
// here as a failed run or a missing picture.
TEST(Screens, ToolWritesAPicturePerState) {
    testkit::TempDir dir("uiscreens");
    std::string tool = std::string(SUITE_BIN_DIR) + "/ui_screens";
    std::string out = dir.str();
    char* argv[] = {tool.data(), out.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status, so this must hold before WEXITSTATUS is used.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    int pngs = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".png") ++pngs;
    EXPECT_GE(pngs, 25);
    for (const char* name : {"button_style6_hover_restricted.png", "label_check_on.png",
                             "edit_refused_character.png", "wait_dialog.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::exists(dir.path() / name));
    }
}

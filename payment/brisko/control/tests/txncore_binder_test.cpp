#include "control/txncore_binder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Each trade binds the core afresh: what it opened goes when the binding goes.
TEST(TxncoreBinderTest, ManyTradesLeaveNoDescriptorsBehind) {
    testkit::TempDir dir{"txncore_binder"};
    testkit::ScopedEnv run("XDG_RUNTIME_DIR", dir.str());
    for (const char* lib : {"txncore.so", "padlink.so"}) fs::copy_file(fs::path(SUITE_BIN_DIR) / lib, dir.path() / lib);
    { brisko::TxncoreBinder first(dir.path()); }  // the libraries' own one-time opens
    const std::size_t before = OpenDescriptors();
    for (int i = 0; i < 30; ++i) {
        brisko::TxncoreBinder b(dir.path());
        ASSERT_EQ(b.LoadResult, 0) << i;
    }
    EXPECT_LE(OpenDescriptors(), before + 1);
    // The stores the core made for the trades hold keys: owner-only.
    const auto mask = fs::perms::group_all | fs::perms::others_all;
    ASSERT_TRUE(fs::exists(dir.path() / "brisko.sqlite"));
    EXPECT_EQ(fs::status(dir.path() / "brisko.sqlite").permissions() & mask, fs::perms::none);
}

}  // namespace

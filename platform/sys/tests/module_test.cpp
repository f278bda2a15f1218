#include "platform/module.h"

#include <gtest/gtest.h>

#include <testkit/temp_dir.h>

namespace {

const std::filesystem::path kSample = SAMPLE_MODULE_PATH;

TEST(Module, LoadsFindsAndFrees) {
    platform::Module m;
    ASSERT_EQ(m.Load(kSample), platform::ModuleError::Ok) << m.lastError();
    auto add = m.FindAs<int (*)(int, int)>("SampleAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(platform::FindExport(m.handle(), "SampleAdd"), reinterpret_cast<void*>(add));

    platform::Module moved = std::move(m);
    EXPECT_FALSE(m.loaded());
    EXPECT_TRUE(moved.loaded());
    moved.Free();
    EXPECT_FALSE(moved.loaded());
}

TEST(Module, FailuresNameTheLibraryOrExport) {
    testkit::TempDir dir;
    const auto junk = dir.write("junk.so", "not a library");
    const struct {
        std::filesystem::path path;
        platform::ModuleError code;
        const char* named;
    } cases[] = {
        {dir.path() / "absent.so", platform::ModuleError::NotFound, "absent.so"},
        {junk, platform::ModuleError::LoadFailed, "junk.so"},
        {"", platform::ModuleError::NotFound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        platform::Module m;
        EXPECT_EQ(m.Load(c.path), c.code);
        EXPECT_FALSE(m.loaded());
        EXPECT_NE(m.lastError().find(c.named), std::string::npos) << m.lastError();
        EXPECT_EQ(m.Find("SampleAdd"), nullptr);
        EXPECT_EQ(m.lastCode(), platform::ModuleError::NotLoaded);
    }

    platform::Module m;
    ASSERT_EQ(m.Load(kSample), platform::ModuleError::Ok);
    EXPECT_EQ(m.Find("PaySessionInit"), nullptr);
    EXPECT_EQ(m.lastCode(), platform::ModuleError::MissingExport);
    EXPECT_NE(m.lastError().find("PaySessionInit"), std::string::npos);
    EXPECT_EQ(platform::FindExport(nullptr, "SampleAdd"), nullptr);
    // A NUL inside a name must not find the shorter name before it.
    const std::string_view cut("SampleAdd\0Ex", 12);
    EXPECT_EQ(m.Find(cut), nullptr);
    EXPECT_EQ(m.lastCode(), platform::ModuleError::MissingExport);
    EXPECT_EQ(platform::FindExport(m.handle(), cut), nullptr);
}

TEST(Module, PinsTheLibraryThatHoldsAnAddress) {
    platform::Module m;
    ASSERT_EQ(m.Load(kSample), platform::ModuleError::Ok);
    platform::Module pin;
    ASSERT_EQ(pin.Pin(m.Find("SampleAdd")), platform::ModuleError::Ok) << pin.lastError();
    auto add = pin.FindAs<int (*)(int, int)>("SampleAdd");
    m.Free();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(1, 1), 2);  // still mapped through the pin
    EXPECT_EQ(pin.Pin(nullptr), platform::ModuleError::NotFound);
}

}  // namespace

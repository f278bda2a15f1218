#include "platform/app_profile.h"

#include <gtest/gtest.h>

#include <testkit/temp_dir.h>

#include "platform/registry.h"

namespace {

namespace reg = platform::reg;

class AppProfile : public ::testing::Test {
protected:
    void TearDown() override { platform::SetProfileRegistryKey({}); }
    testkit::ProgramDirFixture program;
};

// The entries land under the key the program named, read back as written;
// before it names one, under the fallback key.
TEST_F(AppProfile, EntriesLiveUnderTheKeyTheProgramNamed) {
    const platform::AppProfile profile{"quicktill", "Briskolerr"};
    EXPECT_EQ(profile.SectionPath("HotKey"), "Software\\Briskolerr\\quicktill\\HotKey");
    platform::SetProfileRegistryKey("Acme");
    EXPECT_EQ(platform::ProfileRegistryKey("Briskolerr"), "Acme");
    ASSERT_TRUE(profile.WriteInt("HotKey", "vk1", 113));
    ASSERT_TRUE(profile.WriteString("Window", "title", "快速收银"));

    reg::Key key;
    ASSERT_EQ(key.Open(reg::Root::CurrentUser, "Software\\Acme\\quicktill\\HotKey"), reg::kSuccess);
    std::uint32_t v = 0;
    EXPECT_EQ(key.QueryDword("vk1", v), reg::kSuccess);
    EXPECT_EQ(v, 113u);
    EXPECT_NE(key.Open(reg::Root::CurrentUser, "Software\\Briskolerr\\quicktill\\HotKey"), reg::kSuccess);

    const struct {
        const char* section;
        const char* entry;
        int want;
    } ints[] = {{"HotKey", "vk1", 113}, {"HotKey", "VK1", 113}, {"HotKey", "vk2", -1}, {"Window", "title", -1},
                {"Other", "vk1", -1}};
    for (const auto& c : ints) EXPECT_EQ(profile.GetInt(c.section, c.entry, -1), c.want) << c.section << c.entry;
    EXPECT_EQ(profile.GetString("Window", "title", "-"), "快速收银");
    EXPECT_EQ(profile.GetString("HotKey", "vk1", "-"), "-");  // another type

    platform::SetProfileRegistryKey({});
    EXPECT_EQ(profile.GetInt("HotKey", "vk1", -1), -1);
    EXPECT_EQ(platform::ProfileRegistryKey("Briskolerr"), "Briskolerr");
}

}  // namespace

#include "platform/desktop_entries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace desktop = platform::desktop;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The session's XDG folders under a fresh temporary folder.
class DesktopEntries : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "desktop-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST(DesktopExec, QuotesAndEscapesOneArgument) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/opt/suite/Automatic", "\"/opt/suite/Automatic\""},
        {"/opt/my suite/linkkeeper", "\"/opt/my suite/linkkeeper\""},
        {"/a\"b$c`d", "\"/a\\\\\"b\\\\$c\\\\`d\""},  // quoting escapes, then each backslash doubled
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%", "\"/100%%\""},
        {"/a\nb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(desktop::ExecArgument(c.in), c.out);
    }
}

TEST_F(DesktopEntries, AutostartEntryIsWrittenAndRemoved) {
    ASSERT_TRUE(desktop::WriteAutostartEntry("Brisko", "/opt/my suite/Automatic"));
    const fs::path entry = root_ / "config/autostart/Brisko.desktop";
    EXPECT_EQ(desktop::AutostartEntryPath("Brisko"), entry);
    const std::string text = Read(entry);
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/my suite/Automatic\"\n"), std::string::npos);
    EXPECT_TRUE(desktop::RemoveAutostartEntry("Brisko"));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(desktop::RemoveAutostartEntry("Brisko"));  // nothing left is fine
    EXPECT_FALSE(desktop::WriteAutostartEntry("../evil", "/bin/true"));
}

TEST_F(DesktopEntries, SchemeHandlerBecomesTheDefaultAndKeepsOtherLines) {
    fs::create_directories(root_ / "config");
    std::ofstream(root_ / "config/mimeapps.list")
        << "[Added Associations]\ntext/plain=editor.desktop;\n[Default Applications]\n"
           "x-scheme-handler/briskoclient=old.desktop\ntext/html=browser.desktop\n";
    ASSERT_TRUE(desktop::RegisterSchemeHandler("briskoclient", "briskoclient", "/opt/suite/linkkeeper"));
    const std::string entry = Read(root_ / "data/applications/briskoclient.desktop");
    EXPECT_NE(entry.find("\nExec=\"/opt/suite/linkkeeper\" %u\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/briskoclient;\n"), std::string::npos);
    EXPECT_EQ(Read(root_ / "config/mimeapps.list"),
              "[Added Associations]\ntext/plain=editor.desktop;\n[Default Applications]\n"
              "x-scheme-handler/briskoclient=briskoclient.desktop\ntext/html=browser.desktop\n");
    // Without a list the section is made.
    fs::remove(root_ / "config/mimeapps.list");
    ASSERT_TRUE(desktop::RegisterSchemeHandler("briskoclient", "briskoclient", "/opt/suite/linkkeeper"));
    EXPECT_EQ(Read(root_ / "config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/briskoclient=briskoclient.desktop\n");
}

}  // namespace

#include "platform/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <filesystem>
#include <iterator>

#include "platform/open_url.h"

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(PrivateFile, OwnerOnlyInAPrivateFolderUnderFreshNamesAndGoneOnRemoval) {
    const auto pa = platform::WritePrivateFile("page", ".html", "<p>secret</p>");
    const auto pb = platform::WritePrivateFile("page", ".html", "<p>secret</p>");
    ASSERT_TRUE(pa && pb);
    const std::string a = pa->string(), b = pb->string();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(a.size() - 5), ".html");
    EXPECT_EQ(ModeOf(a), 0600u);
    EXPECT_EQ(ModeOf(a.substr(0, a.rfind('/'))), 0700u);
    std::ifstream in(a, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<p>secret</p>");
    EXPECT_TRUE(platform::IsPrivateFile(a));

    EXPECT_FALSE(platform::IsPrivateFile("/etc/passwd"));
    EXPECT_FALSE(platform::IsPrivateFile(a + "/../x"));
    EXPECT_FALSE(platform::RemovePrivateFile("/etc/passwd"));
    chmod(b.c_str(), 0644);  // no longer owner-only: not handed on
    EXPECT_FALSE(platform::IsPrivateFile(b));
    chmod(b.c_str(), 0600);

    EXPECT_TRUE(platform::RemovePrivateFile(a));
    EXPECT_TRUE(platform::RemovePrivateFile(b));
    EXPECT_FALSE(platform::IsPrivateFile(a));
    EXPECT_EQ(platform::OpenLocalPage(a), platform::OpenUrlError::NotAllowed);
}

TEST(OpenMailTo, TakesOneBareAddressOnly) {
    const struct { const char* address; bool ok; } cases[] = {
        {"service@example.com", true},   {"a.b+c_d-e@mail.example.cn", true},
        {"", false},                     {"@example.com", false},
        {"x@localhost", false},          {"a@b@example.com", false},
        {"a@example.com?cc=b@x.com", false}, {"a@example.com b@x.com", false},
        {"-a@example.com", false},       {"a@example.com.", false},
        {"a@exam\"ple.com", false},      {"a;b@example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(platform::IsMailAddress(c.address), c.ok);
    }
    EXPECT_EQ(platform::OpenMailTo("a@example.com&rm -rf"), platform::OpenUrlError::BadUrl);
}

}  // namespace

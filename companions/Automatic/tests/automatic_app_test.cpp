#include "automatic/automatic_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char* kHead = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n";

struct Outcome {
    std::vector<fs::path> started;
    std::optional<std::string> config;  // the file afterwards
};

Outcome runWith(const testkit::TempDir& dir, const std::optional<std::string>& config) {
    if (config) dir.write("config.xml", *config);
    Outcome r;
    CAutomaticApp app(dir.path(), [&](const fs::path& p) {
        r.started.push_back(p);
        return true;
    });
    EXPECT_FALSE(app.InitInstance());
    if (fs::exists(dir.path() / "config.xml")) r.config = dir.read("config.xml");
    return r;
}

TEST(Automatic, MainProgramIsABareNameBesideItOrTheDefault) {
    testkit::TempDir dir("automatic");
    dir.write("cashier.exe", "");
    const struct {
        std::string proname;
        std::string expected;
    } cases[] = {
        {"", "shopdesk"},                 // default "shopdesk.exe", carried without ".exe" here
        {"shopdesk.exe", "shopdesk"},
        {"cashier.exe", "cashier.exe"},   // that exact file exists
        {"other", "other"},
        {"../x", "shopdesk"},
        {"..", "shopdesk"},
        {"/bin/sh", "shopdesk"},
        {"sub\\evil.exe", "shopdesk"},
        {"C:evil", "shopdesk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proname);
        EXPECT_EQ(CAutomaticApp::MainProgramPath(dir.path(), c.proname), dir.path() / c.expected);
    }
}

TEST(Automatic, MarksTheStartAndStartsTheNamedProgramOnce) {
    testkit::TempDir dir("automatic");
    const Outcome r = runWith(dir, std::string(kHead) + "<Info><proname>cashier</proname></Info>");
    ASSERT_EQ(r.started.size(), 1u);
    EXPECT_EQ(r.started[0], dir.path() / "cashier");
    ASSERT_TRUE(r.config);
    EXPECT_NE(r.config->find("<Automaticlog>1</Automaticlog>"), std::string::npos) << *r.config;
}

TEST(Automatic, AMarkAlreadySetLeavesTheFileAsItWas) {
    testkit::TempDir dir("automatic");
    const std::string before = std::string(kHead) + "<Info>\n  <Automaticlog>1</Automaticlog>\n</Info>\n";
    const Outcome r = runWith(dir, before);
    EXPECT_EQ(r.config, before);
    ASSERT_EQ(r.started.size(), 1u);
    EXPECT_EQ(r.started[0], dir.path() / "shopdesk");
}

TEST(Automatic, AnotherMarkIsReplaced) {
    testkit::TempDir dir("automatic");
    const Outcome r = runWith(dir, std::string(kHead) + "<Info><Automaticlog>0</Automaticlog></Info>");
    ASSERT_TRUE(r.config);
    EXPECT_NE(r.config->find("<Automaticlog>1</Automaticlog>"), std::string::npos) << *r.config;
    EXPECT_EQ(r.config->find("<Automaticlog>0"), std::string::npos);
}

TEST(Automatic, WithoutAUsableSettingsFileNothingIsWrittenAndTheDefaultStarts) {
    const struct {
        const char* name;
        std::optional<std::string> config;
    } cases[] = {
        {"missing", std::nullopt},
        {"other root", std::string(kHead) + "<Settings><proname>x</proname></Settings>"},
        {"not XML", std::string("garbage <<<")},
        {"hostile name", std::string(kHead) + "<Info><proname>../../bin/sh</proname></Info>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir("automatic");
        const Outcome r = runWith(dir, c.config);
        ASSERT_EQ(r.started.size(), 1u);
        EXPECT_EQ(r.started[0], dir.path() / "shopdesk");
        if (std::string(c.name) == "hostile name") continue;
        EXPECT_EQ(r.config, c.config);
    }
}

TEST(Automatic, StartsTheRealProgramWithoutAShell) {
    testkit::TempDir dir("automatic");
    const fs::path marker = dir.path() / "started";
    const fs::path prog = dir.write("shopdesk", "#!/bin/sh\necho \"$#\" > \"" + marker.string() + "\"\n");
    fs::permissions(prog, fs::perms::owner_all);
    dir.write("config.xml", std::string(kHead) + "<Info></Info>");
    CAutomaticApp app(dir.path());
    EXPECT_FALSE(app.InitInstance());
    for (int i = 0; i < 200 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(marker));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(dir.read("started"), "0\n");  // no arguments
}

}  // namespace

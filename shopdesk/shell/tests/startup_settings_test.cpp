/*
 * Checks how the start-up settings are read from config.xml, config/autoupdate.xml and addr.xml,
 * and what is written back. Each case writes small XML files into a temporary directory of its own
 * and passes that directory to the function under test, which fills a HostContext or returns a
 * value. Several cases put a different value in the place that must not be read, so a wrong choice
 * of file or key shows.
 */
#include "shell/startup_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/module_dir.h"
#include "testkit/temp_dir.h"

namespace {

std::string Config(const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Info>\n" + children + "</Info>\n";
}

TEST(StartupSettings, DataVersionFollowsTheSettingsScheme) {
    // With updateflage 1 the data version comes from config.xml, and V9.9.9 in the other file must
    // be ignored. With 0 or no flag it comes from autoupdate.xml. If the chosen file has no
    // DataVer, the result is V1.0.20.
    const struct {
        const char* what;
        std::string config;
        std::string autoupdate;  // config\autoupdate.xml, empty for none
        std::string dataVer;
    } cases[] = {
        {"newer scheme: config.xml DataVer", "<updateflage>1</updateflage>\n<DataVer>V3.1.4</DataVer>\n",
         "<Version>1</Version>\n<SoftVer>1.0.1</SoftVer>\n<DataVer>V9.9.9</DataVer>\n", "V3.1.4"},
        {"newer scheme without the key keeps the default", "<updateflage>1</updateflage>\n", "", "V1.0.20"},
        {"older scheme: autoupdate.xml", "<updateflage>0</updateflage>\n<DataVer>V3.1.4</DataVer>\n",
         "<Version>1</Version>\n<SoftVer>1.0.1</SoftVer>\n<DataVer>V2.7.1</DataVer>\n", "V2.7.1"},
        {"no flag, no DataVer in autoupdate.xml", "", "<Version>1</Version>\n<SoftVer>1.0.1</SoftVer>\n",
         "V1.0.20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempDir dir("settings");
        // Set for each case because each has its own directory, and cleared at the end of the loop
        // body so that no later code is pointed at a removed folder.
        SetModuleDirOverride(dir.str());
        dir.write("config.xml", Config(c.config));
        if (!c.autoupdate.empty()) dir.write("config/autoupdate.xml", Config(c.autoupdate));
        HostContext ctx;
        // A value that can't be right, to prove that reading the settings replaces it.
        ctx.m_strHardVer = "x";
        startup::ReadVersionSettings(dir.str(), ctx);
        EXPECT_EQ(ctx.m_strDataVer, c.dataVer);
        EXPECT_EQ(ctx.m_strHardVer, "V1.0.0");
        SetModuleDirOverride("");
    }
}

TEST(StartupSettings, BoundFlagAndUpdateHints) {
    testkit::TempDir dir("settings");
    dir.write("config.xml", Config("<WetherBind>7</WetherBind>\n"));
    dir.write("config/autoupdate.xml", Config("<ShowUpdHints>2</ShowUpdHints>\n"));
    HostContext ctx;
    // The number 7 comes back as 1: the result says whether the program is bound, not what was
    // stored.
    EXPECT_EQ(startup::ReadVersionSettings(dir.str(), ctx), 1);
    EXPECT_EQ(ctx.m_nShowUpdHints, 2);
    dir.write("config.xml", Config("<WetherBind>0</WetherBind>\n"));
    EXPECT_EQ(startup::ReadVersionSettings(dir.str(), ctx), 0);
}

TEST(StartupSettings, AddressTypeChoosesTheServerPair) {
    // The type is appended to the key names, so 2 reads ip2 and ipdown2. It is cut to two
    // characters first: 12345 becomes 12 and reads ip12. Type 3, which has no keys here, gives
    // empty addresses and does not fall back to another pair.
    const struct {
        std::string addr;
        std::string url, down;
    } cases[] = {
        {"<type>2</type>\n<ip>u0</ip>\n<ipdown>d0</ipdown>\n<ip2>u2</ip2>\n<ipdown2>d2</ipdown2>\n", "u2",
         "d2"},
        {"<ip>u0</ip>\n<ipdown>d0</ipdown>\n<ip1>u1</ip1>\n", "u0", "d0"},  // no type: "ip", "ipdown"
        {"<type>12345</type>\n<ip12>u12</ip12>\n<ipdown12>d12</ipdown12>\n", "u12", "d12"},  // two characters
        {"<type>3</type>\n<ip1>u1</ip1>\n", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addr);
        testkit::TempDir dir("settings");
        dir.write("addr.xml", Config(c.addr));
        HostContext ctx;
        startup::ReadServerAddresses(dir.str(), ctx);
        EXPECT_EQ(ctx.m_strUrl, c.url);
        EXPECT_EQ(ctx.m_strDownUrl, c.down);
    }
}

TEST(StartupSettings, AutomaticStartIsTakenOnceAndAddressesAreCut) {
    testkit::TempDir dir("settings");
    dir.write("config.xml", Config("<Automaticlog>1</Automaticlog>\n<formslogin>" + std::string(300, 'a') +
                                   "</formslogin>\n<guideurl>http://g/</guideurl>\n"));
    // Taking the request also writes 0 back, so the same file answers 1 once and 0 from then on.
    EXPECT_EQ(startup::TakeAutoStartRequest(dir.str()), 1);
    EXPECT_EQ(startup::TakeAutoStartRequest(dir.str()), 0);
    EXPECT_NE(dir.read("config.xml").find("<Automaticlog>0</Automaticlog>"), std::string::npos);
    HostContext ctx;
    startup::ReadWebAddresses(dir.str(), ctx);
    // Of the 300 characters stored, 199 are kept.
    EXPECT_EQ(ctx.m_strFormsLogin, std::string(199, 'a'));
    EXPECT_EQ(ctx.m_strGuideUrl, "http://g/");

    testkit::TempDir none("settings");
    EXPECT_EQ(startup::TakeAutoStartRequest(none.str()), 0) << "a missing key reads 0";
}

TEST(StartupSettings, ConfigWritesLeaveTheFileToItsOwner) {
    testkit::TempDir dir("settings");
    const auto path = dir.write("config.xml", Config("<LOGINPASSWORD>x</LOGINPASSWORD>\n"));
    namespace fs = std::filesystem;
    // Starts at 0644, so a write that merely kept the mode would fail the check below.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    startup::WriteProgramName(dir.str(), "shopdesk");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Opens the file up again, because the first write has already narrowed it and MarkVerified is
    // to be tested separately.
    fs::permissions(path, fs::perms::others_read, fs::perm_options::add);
    startup::MarkVerified(dir.str());
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(dir.read("config.xml").find("<VERIFYED>1</VERIFYED>"), std::string::npos);
}

TEST(StartupSettings, RunningProgramTitle) {
    // The title ends before the first ".exe", not at the last dot: other.exe.bak gives "other",
    // not "other.exe". Without the key it is "shopdesk".
    const struct {
        std::string proname, title;
    } cases[] = {{"<proname>shopdesk.exe</proname>\n", "shopdesk"},
                 {"<proname>other.exe.bak</proname>\n", "other"},
                 {"", "shopdesk"}};
    for (const auto& c : cases) {
        testkit::TempDir dir("settings");
        dir.write("config.xml", Config(c.proname));
        EXPECT_EQ(startup::RunningProgramTitle(dir.str()), c.title);
    }
}

}  // namespace

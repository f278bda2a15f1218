/*
 * Checks three things: the machine key that is made once and then kept, the key and value store
 * beneath it, and the naming of operating system versions. The first two tests construct a
 * ProgramDirFixture before they touch a stored value. The key test makes, rereads, blanks and
 * remakes one key, so its steps depend on their order. The version test feeds hand-made records to
 * the naming function and then asks the running machine.
 */
#include "base/machine_identity.h"

#include <gtest/gtest.h>

#include <regex>

#include "testkit/temp_dir.h"

namespace {

using platform::reg::Root;

TEST(MachineIdentity, MadeOnceThenKeptAndAnEmptyValueIsReplaced) {
    testkit::ProgramDirFixture fixture;
    CMakeSerialKey maker;
    std::string first;
    maker.GetSerialKey(first);
    // The twelve digits before the dash are optional because the hardware address may not be
    // readable. When it is, the length is 12 + 1 + 32 = 45, which the next check demands only if
    // GetMacAddress returned 0.
    EXPECT_TRUE(std::regex_match(first, std::regex("([0-9A-F]{12})?-[0-9A-F]{32}"))) << first;
    char mac[13] = {};
    if (maker.GetMacAddress(mac) == 0) {
        EXPECT_EQ(first.size(), 45u);
    }

    std::string again;
    maker.GetSerialKey(again);
    EXPECT_EQ(again, first);
    std::string stored;
    EXPECT_EQ(maker.ReadSerialKey(stored), 1);
    EXPECT_EQ(stored, first);

    // A blank value is present but counts as no key: the next GetSerialKey makes a new one and
    // stores it, so the reread below finds the replacement.
    EXPECT_EQ(maker.StoreSerialKey(""), 1);
    std::string replaced;
    maker.GetSerialKey(replaced);
    EXPECT_NE(replaced, first);
    EXPECT_EQ(maker.ReadSerialKey(stored), 1);
    EXPECT_EQ(stored, replaced);
    EXPECT_NE(maker.MakeGuidText(), maker.MakeGuidText());
}

TEST(RegisterKey, ValuesAndTheExistingKeyCheck) {
    testkit::ProgramDirFixture fixture;
    CRegisterKey key;
    EXPECT_EQ(key.OpenAndCheckValue(Root::LocalMachine, "SOFTWARE\\BSP_SERIAL_KEY", "SerialKey"),
              platform::reg::kNotFound);
    ASSERT_EQ(key.Open(Root::LocalMachine, "SOFTWARE\\TELLIX"), 0);
    EXPECT_EQ(key.path(), "SOFTWARE\\TELLIX");
    EXPECT_EQ(key.SetValue("ComPort", std::uint32_t{3}), 0);
    EXPECT_EQ(key.SetValue("Name", std::string("岑越")), 0);
    EXPECT_EQ(key.SetValue("Long", std::string(600, 'x')), 0);
    const unsigned char blob[3] = {1, 2, 3};
    EXPECT_EQ(key.SetValue("Blob", blob, sizeof blob), 0);
    std::uint32_t port = 0;
    EXPECT_EQ(key.QueryValue("ComPort", port), 0);
    EXPECT_EQ(port, 3u);
    std::string text = "keep";
    EXPECT_EQ(key.QueryValue("Name", text), 0);
    EXPECT_EQ(text, "岑越");
    // Reset so that the check after the next two queries shows that neither the 600-character
    // value, too long for this query, nor the missing one touched the output.
    text = "keep";
    EXPECT_EQ(key.QueryValue("Long", text), platform::reg::kMoreData);
    EXPECT_EQ(key.QueryValue("Missing", text), platform::reg::kNotFound);
    EXPECT_EQ(text, "keep");
    unsigned char out[3] = {};
    // Passed in as the room available in the buffer. The buffer starts zeroed, so a 3 in its last
    // place proves that the copy reached the end.
    std::size_t size = sizeof out;
    EXPECT_EQ(key.QueryValue("Blob", out, size), 0);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(key.SetValue("Empty", std::string()), 0);
    key.Close();

    CRegisterKey check;
    EXPECT_EQ(check.OpenAndCheckValue(Root::LocalMachine, "SOFTWARE\\TELLIX", "Name"), 0);
    // Three outcomes are kept apart: 0 for a value with text, 1 for an empty one, and kNotFound,
    // as seen at the start of this test. The checking object is left without a path.
    EXPECT_EQ(check.OpenAndCheckValue(Root::LocalMachine, "SOFTWARE\\TELLIX", "Empty"), 1);
    EXPECT_EQ(check.path(), "");
}

TEST(OsVersionName, TableOfVersions) {
    const struct {
        int major, minor;
        const char* name;
    } cases[] = {{6, 0, "vista"},
                 {6, 3, "win8"},
                 {6, 2, "win8"},
                 {10, 0, "win10"},
                 {3, 51, "win_Nt_3_5"},
                 {6, 4, "Unknown Operator System"},
                 {0, 0, "Unknown Operator System"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OsVersionRecord v;
        v.major = c.major;
        v.minor = c.minor;
        std::string name, description = "untouched";
        GetOsVersionNameFor(v, name, &description);
        EXPECT_EQ(name, c.name);
        // An unknown version leaves the description as the caller had it.
        if (name == "Unknown Operator System") {
            EXPECT_EQ(description, "untouched");
        }
    }
    // The fields are joined with underscores in record order, but the last one is appended as a
    // raw byte: 1 ends the text as '\x01', not as the digit.
    OsVersionRecord w7{6, 1, 7601, 2, "Service Pack 1", 1, 0, 256, 1};
    std::string name, description;
    GetOsVersionNameFor(w7, name, &description);
    EXPECT_EQ(description, std::string("6_1_7601_2_Service Pack 1_1_0_256_") + '\x01');

    NativeSystemInfo info;
    GetNativeSystemInfoSafe(&info);
    GetNativeSystemInfoSafe(nullptr);
    EXPECT_EQ(info.processorArchitecture, 9);  // the build machine is x86_64
    EXPECT_GE(info.numberOfProcessors, 1u);
    int bits = 0;
    // The comparison takes bits by reference, so it reads the value after the call has filled it.
    EXPECT_EQ(GetOsInfo(name, bits, nullptr), bits);
    EXPECT_EQ(bits, 64);
}

}  // namespace

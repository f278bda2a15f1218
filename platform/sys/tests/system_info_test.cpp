/*
 * Checks the system queries for values that hold on any Linux machine: parsed fields from a
 * made-up os-release file, and elsewhere ranges and relations between numbers, since the real
 * figures differ from host to host.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <testkit/temp_dir.h>

#include <set>

#include "platform/guid.h"
#include "platform/network.h"

namespace {

TEST(SystemInfo, OsReleaseAndKernel) {
    testkit::TempDir dir;
    // Mixes a comment, quoted and bare values and a line without '='. The quotes must be stripped
    // and the odd lines skipped without losing the others.
    const auto file = dir.write("os-release", "# comment\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n"
                                              "VERSION_ID=\"12\"\nBROKEN LINE\n");
    auto info = platform::GetOsInfoFrom(file);
    EXPECT_EQ(info.name, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(info.id, "debian");
    EXPECT_EQ(info.versionId, "12");
    EXPECT_GE(info.kernelMajor, 3);
    EXPECT_FALSE(info.machine.empty());
    EXPECT_TRUE(info.wordSize == 32 || info.wordSize == 64);
    // A missing file still gives a usable name, "Linux".
    EXPECT_EQ(platform::GetOsInfoFrom(dir.path() / "missing").name, "Linux");
    EXPECT_FALSE(platform::GetOsInfo().name.empty());
}

TEST(SystemInfo, MemoryProcessorsAndVolume) {
    auto mem = platform::GetMemoryStatus();
    ASSERT_TRUE(mem.has_value());
    EXPECT_GT(mem->totalBytes, 0u);
    EXPECT_LE(mem->availableBytes, mem->totalBytes);
    EXPECT_GE(platform::ProcessorCount(), 1);
    auto a = platform::GetCpuTimes();
    ASSERT_TRUE(a.has_value());
    EXPECT_LE(a->idle, a->total);
    EXPECT_EQ(platform::VolumeSerial("/no/such/folder"), std::nullopt);
    // The same file system gives the same serial each time.
    EXPECT_EQ(platform::VolumeSerial(SUITE_BIN_DIR), platform::VolumeSerial(SUITE_BIN_DIR));
}

TEST(SystemInfo, GuidsAreRandomVersion4) {
    std::set<std::uint32_t> firsts;
    for (int i = 0; i < 20; ++i) {
        platform::Guid g{};
        ASSERT_TRUE(platform::NewGuid(g));
        // The top four bits of data3 hold the version, so 0x4A1B gives 4. The top two bits of
        // data4[0] must be 10, which means 0x80 to 0xBF.
        EXPECT_EQ(g.data3 >> 12, 4);
        EXPECT_EQ(g.data4[0] & 0xC0, 0x80);
        firsts.insert(g.data1);
    }
    // Twenty random 32-bit values should nearly all differ; the bound tolerates a few repeats.
    EXPECT_GT(firsts.size(), 15u);
}

TEST(SystemInfo, AdapterAddressIsNeverZero) {
    // Build machines may have no adapter; when one is there it is not all zero.
    if (auto mac = platform::FirstAdapterAddress()) {
        bool zero = true;
        for (auto b : *mac) zero = zero && b == 0;
        EXPECT_FALSE(zero);
    }
    (void)platform::NetworkConnected();  // answers without failing either way
}

}  // namespace

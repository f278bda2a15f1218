/*
 * Checks bankgate.so as a host program meets it: copied into a temporary folder, loaded at run
 * time and called through looked-up symbols. The constructor does the copying and loading and
 * keeps the result for the test to assert. One test leaves the payment libraries out, the other
 * puts them beside bankgate and looks for txncore among the process's mappings.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/module.h"
#include "platform/registry.h"
#include "platform/ui/app.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace reg = platform::reg;

std::string Maps() {
    std::ifstream in("/proc/self/maps");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// bankgate.so in a program folder of its own, loaded by file name as callers do.
class LoadedBankgate {
public:
    explicit LoadedBankgate(bool withPayment) {
        (void)platform::ui::IsUiThread();  // the platform libraries are loaded already, as in a host
        fs::create_directories(dir_.path());
        fs::copy_file(fs::path(SUITE_BIN_DIR) / "bankgate.so", dir_.path() / "bankgate.so");
        if (withPayment) {
            fs::copy_file(fs::path(SUITE_BIN_DIR) / "txncore.so", dir_.path() / "txncore.so");
            fs::copy_file(fs::path(SUITE_BIN_DIR) / "padlink.so", dir_.path() / "padlink.so");
        }
        load_ = lib_.Load(dir_.path() / "bankgate.so");
    }
    ~LoadedBankgate() {
        // bankgate keeps txncore for the process; its threads are stopped here.
        platform::Module core;
        // Runs before the members are destroyed, so the folder and bankgate are still there.
        // Without the payment files, exists() is false and nothing is loaded.
        if (fs::exists(dir_.path() / "txncore.so") && core.Load(dir_.path() / "txncore.so") == platform::ModuleError::Ok)
            if (auto release = core.FindAs<int (*)()>("Release_brisko")) release();
    }
    platform::ModuleError load_;
    testkit::ProgramDirFixture registry_;
    testkit::ScopedEnv noCom1_{"SUITE_COM1", std::string()};
    testkit::TempDir dir_{"bankgate-lib"};
    // Declared after dir_ and so destroyed before it: the library handle goes while the folder
    // object still lives.
    platform::Module lib_;
};

TEST(BankgateLibrary, LoadsWithoutThePaymentLibraryAndSetsTheSwitchDefault) {
    LoadedBankgate b(false);
    ASSERT_EQ(b.load_, platform::ModuleError::Ok) << b.lib_.lastError();
    for (const char* name : {"bankall", "QRSale", "QRSaleEx"}) EXPECT_NE(b.lib_.Find(name), nullptr) << name;
    reg::Key key;
    ASSERT_EQ(key.Open(reg::Root::ClassesRoot, "briskoclient"), reg::kSuccess);
    // Starts at 7 so that the 0 below can only come from the registry.
    std::uint32_t v = 7;
    EXPECT_EQ(key.QueryDword("WritLogFlag", v), reg::kSuccess);
    EXPECT_EQ(v, 0u);
    // Only the bank operations fail.
    char out[512] = {};
    auto bankall = b.lib_.FindAs<int (*)(const char*, char*)>("bankall");
    // The literals join into one 48-character input. The call itself returns 0; the failure is
    // told by the first two characters of out.
    EXPECT_EQ(bankall("123456789012345" "ABCDEFGHIJKLMNOP" "00" "000000001250" "XYZ", out), 0);
    EXPECT_EQ(std::string(out).substr(0, 2), "-3");
}

TEST(BankgateLibrary, LoadsAndStartsThePaymentLibraryBesideIt) {
    LoadedBankgate b(true);
    ASSERT_EQ(b.load_, platform::ModuleError::Ok) << b.lib_.lastError();
    // Looks for the full path, so a txncore mapped from another folder does not count.
    EXPECT_NE(Maps().find((b.dir_.path() / "txncore.so").string()), std::string::npos);
}

}  // namespace

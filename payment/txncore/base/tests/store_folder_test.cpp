/*
 * Builds a small folder tree and checks which folder StoreFolderFor picks for each kind of module
 * directory.
 */
#include "txncore/store_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testkit/temp_dir.h"

namespace fs = std::filesystem;

TEST(StoreFolder, TwoLevelsUpFromBinOnlyWhereTheTerminalLinkLies) {
    testkit::TempDir root("store-folder");
    const fs::path install = root.path() / "install";
    const fs::path bin = install / "suite" / "bin";
    const fs::path build = root.path() / "build" / "bin";
    const fs::path plain = root.path() / "prog";
    for (const auto& d : {bin, build, plain, install / "x" / "cabin"}) fs::create_directories(d);
    // Two levels above both suite/bin and x/cabin, so either one leads to install.
    std::ofstream(install / txncore::kTerminalLinkFile).put('x');
    // The file lies in build/bin itself; two levels up, in the root, there is none, so that folder
    // is kept.
    std::ofstream(build / txncore::kTerminalLinkFile).put('x');  // beside the modules, as the build lays it
    // Appending an empty path, as in the second case, adds just the separator.
    const struct {
        const char* what;
        fs::path module, store;
    } cases[] = {
        {"an installation's bin folder", bin, install},
        {"with a trailing separator", bin / "", install},
        {"a program directory named bin keeps its stores", build, build},
        {"a folder not named bin", plain, plain},
        {"any name ending in bin", install / "x" / "cabin", install},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txncore::StoreFolderFor(c.module), c.store);
    }
}

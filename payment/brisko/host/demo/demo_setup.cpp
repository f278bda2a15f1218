// brisko_demo_setup <folder> [NAME=VALUE]...: for the demo, registers
// <folder>/brisko.so in the layer's registry (its DllRegisterServer) and
// writes the Ter_information rows given into <folder>/brisko.sqlite.
#include <cstdio>
#include <filesystem>
#include <string>

#include "hostlink/ter_params.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "txncore/local_param_db.h"

// Loads brisko.so from the folder, has it register itself, then opens the store and writes the
// rows, stopping at the first step that fails. It exits with 2 for bad arguments, 1 when loading,
// registering or opening fails, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: brisko_demo_setup <folder> [NAME=VALUE]...\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    (void)platform::ui::IsUiThread();  // the layer's libraries loaded before the control's
    platform::Module lib;
    if (lib.Load(folder / "brisko.so") != platform::ModuleError::Ok) {
        std::fprintf(stderr, "brisko_demo_setup: %s\n", lib.lastError().c_str());
        return 1;
    }
    auto reg = lib.FindAs<long (*)()>("DllRegisterServer");
    if (!reg || reg() != 0) {
        std::fprintf(stderr, "brisko_demo_setup: brisko.so did not register\n");
        return 1;
    }
    txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
    if (db.Open((folder / "brisko.sqlite").string()) != 0) {
        std::fprintf(stderr, "brisko_demo_setup: the store does not open\n");
        return 1;
    }
    // Rows are checked one at a time as they are written, so those before a malformed one stay in
    // the store.
    for (int i = 2; i < argc; ++i) {
        const std::string row = argv[i];
        // Only the first '=' splits: "A=b=c" stores "b=c" under A, "A=" stores an empty value, and
        // "=x" is refused.
        const auto eq = row.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "brisko_demo_setup: not NAME=VALUE: %s\n", argv[i]);
            return 2;
        }
        brisko::WriteTerParam(&db, row.substr(0, eq).c_str(), row.substr(eq + 1).c_str());
    }
    std::printf("brisko_demo_setup: brisko.so registered, %d rows written\n", argc - 2);
    return 0;
}

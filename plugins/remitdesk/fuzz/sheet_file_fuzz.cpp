// Workbook files of any bytes through the sheet reader in its child process:
// whatever FreeXL does with them, this process gets a sheet or a refusal.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sheet_stream.h"

namespace {
// FreeXL's crashes on these bytes are expected and stay in the child; under
// the sanitizers each one's report was symbolized, and that took most of the
// replay's time (about 19 s of 20 at load 11). This process has read its own
// options already, so only the children get this one.
bool QuietChildReports() {
    const char* old = std::getenv("ASAN_OPTIONS");
    const std::string options = (old && *old ? std::string(old) + ":" : std::string()) + "symbolize=0";
    return setenv("ASAN_OPTIONS", options.c_str(), 1) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n) {
    static const bool quiet = QuietChildReports();
    (void)quiet;
    static const std::string file =
        (std::filesystem::temp_directory_path() / ("sheet_file_fuzz." + std::to_string(getpid()) + ".xls")).string();
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(d),
                                                                  static_cast<std::streamsize>(n));
    std::optional<sheet::Sheet> cells;
    const int r = sheet::ReadInChild(std::string(SUITE_BIN_DIR) + "/excel_sheet_read", file, 0,
                                     std::chrono::seconds(20), cells);
    if (r == 0 && !cells) __builtin_trap();
    if (r != 0 && cells) __builtin_trap();
    unlink(file.c_str());
    return 0;
}

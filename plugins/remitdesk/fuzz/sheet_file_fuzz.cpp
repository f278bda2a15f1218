// Workbook files of any bytes through the sheet reader in its child process:
// whatever FreeXL does with them, this process gets a sheet or a refusal.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "sheet_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n) {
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

/*
 * Picks the store folder: two levels above a "...bin" folder if the terminal link file lies there,
 * else the module folder itself.
 */
#include "txncore/store_folder.h"

#include <string>
#include <system_error>

namespace txncore {

std::filesystem::path StoreFolderFor(const std::filesystem::path& moduleDir) {
    std::filesystem::path dir = moduleDir;
    if (dir.filename().empty()) dir = dir.parent_path();  // a trailing separator
    const std::string name = dir.filename().string();
    if (name.size() < 3 || name.compare(name.size() - 3, 3, "bin") != 0) return dir;
    const std::filesystem::path above = dir.parent_path().parent_path();
    // With ec, a failed lookup gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(above / kTerminalLinkFile, ec) ? above : dir;
}

}  // namespace txncore

#include <cstring>
#include <fstream>
#include <random>

#include "outside/terminal_login.h"
#include "hex_upper.h"
#include "txncore/des.h"

namespace txncore::outside {

namespace {

constexpr const char* kProtectedPrefix = "P1:";

// The key of the protected row: 16 random bytes in an owner-only file.
bool FileKey(SettingsRows& rows, std::uint8_t key[16], bool create) {
    namespace fs = std::filesystem;
    const fs::path file = rows.keyFolder() / kProgramKeyFile;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char*>(key), 16);
        return in.gcount() == 16;
    }
    if (!create) return false;
    std::random_device rd;
    for (int i = 0; i < 16; i += 4) {
        const std::uint32_t r = rd();
        std::memcpy(key + i, &r, 4);
    }
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
        if (ec) return false;
        out.write(reinterpret_cast<const char*>(key), 16);
        if (!out.flush()) return false;
    }
    fs::rename(part, file, ec);
    return !ec;
}

}  // namespace

bool StoreProgramKey(SettingsRows& rows, const std::uint8_t key[16]) {
    std::uint8_t fileKey[16], sealed[16];
    if (!FileKey(rows, fileKey, true)) return false;
    CDES().Crypt(0, 0, key, sealed, 16, fileKey, 16);
    explicit_bzero(fileKey, sizeof fileKey);
    rows.write("ProgramKey", kProtectedPrefix + Hex(sealed, 16));
    return true;
}

bool ReadProgramKey(SettingsRows& rows, std::uint8_t key[16], bool& present) {
    const std::string row = rows.read("ProgramKey");
    present = !row.empty();
    if (row.empty()) return false;
    if (row.compare(0, 3, kProtectedPrefix) == 0) {
        std::uint8_t sealed[16], fileKey[16];
        if (!FromHexUpper(row.substr(3), sealed, 16) || !FileKey(rows, fileKey, false)) return false;
        CDES().Crypt(1, 0, sealed, key, 16, fileKey, 16);
        explicit_bzero(fileKey, sizeof fileKey);
        return true;
    }
    // A row written before the protection: read as it is and protected from now on.
    if (!FromHexUpper(row, key, 16)) return false;
    (void)StoreProgramKey(rows, key);
    return true;
}

}  // namespace txncore::outside

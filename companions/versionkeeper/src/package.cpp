#include <unzip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "crypto/md5.h"
#include "platform/process.h"
#include "versionkeeper/package.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPiece = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct ZipCloser {
    void operator()(void* z) const { unzClose(z); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

struct Entry {
    std::string name;  // '/'-separated, checked
    bool folder = false;
};

// A relative name below the target, or nothing for one that could leave it.
std::optional<std::string> safeName(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.empty() || name.front() == '/') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return std::nullopt;
        start = end + 1;
    }
    return name;
}

bool isLink(const unz_file_info64& info) {
    constexpr unsigned long kUnixHost = 3, kTypeMask = 0170000, kLink = 0120000;
    return (info.version >> 8) == kUnixHost && ((info.external_fa >> 16) & kTypeMask) == kLink;
}

// Reads the names of all items; -1 when any of them is unsafe. `unpacked`
// sums their sizes as the directory gives them (an item is never read past its
// own).
int readEntries(void* zip, std::vector<Entry>& entries, std::uint64_t& unpacked) {
    unpacked = 0;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        std::vector<char> name(4097, '\0');
        rc = unzGetCurrentFileInfo64(zip, &info, name.data(), name.size() - 1, nullptr, 0, nullptr, 0);
        if (rc != UNZ_OK) return rc;
        if (info.size_filename >= name.size() - 1 || isLink(info)) return -1;
        auto checked = safeName(std::string(name.data(), info.size_filename));
        if (!checked) return -1;
        Entry e;
        e.folder = checked->back() == '/' || (info.external_fa & 0x10) != 0;
        e.name = *checked;
        entries.push_back(std::move(e));
        unpacked = info.uncompressed_size > UINT64_MAX - unpacked ? UINT64_MAX : unpacked + info.uncompressed_size;
        rc = unzGoToNextFile(zip);
    }
    return rc == UNZ_END_OF_LIST_OF_FILE ? 0 : rc;
}

int extractCurrent(void* zip, const fs::path& out) {
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    File file(std::fopen(out.c_str(), "wb"));
    if (!file) return -1;
    int rc = unzOpenCurrentFile(zip);
    if (rc != UNZ_OK) return rc;
    std::vector<char> buffer(kPiece);
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), file.get()) != static_cast<std::size_t>(n)) {
            unzCloseCurrentFile(zip);
            return -1;
        }
    }
    rc = unzCloseCurrentFile(zip);  // reports a CRC mismatch
    if (n < 0) return n;
    if (std::fclose(file.release()) != 0) return -1;
    return rc;
}

// Moves everything of the staging folder into the target, replacing files.
int moveInto(const fs::path& staging, const fs::path& target) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path dest = target / fs::relative(it->path(), staging);
        if (it->is_directory()) {
            fs::create_directories(dest, ec);
            if (ec) return -1;
        } else {
            fs::create_directories(dest.parent_path(), ec);
            fs::rename(it->path(), dest, ec);
            if (ec) return -1;
        }
    }
    return ec ? -1 : 0;
}

}  // namespace

std::optional<std::string> MD5FileHex(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    crypto::Md5State md;
    crypto::Md5Init(md);
    std::vector<char> buffer(kPiece);
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) crypto::Md5Update(md, buffer.data(), n);
    if (std::ferror(file.get())) return std::nullopt;
    std::uint8_t digest[16];
    crypto::Md5Final(md, digest);
    std::string hex;
    for (std::uint8_t b : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

bool DigestMatches(const std::string& digest, const std::string& expected) {
    return digest.size() == 32 && expected.size() >= 32 && expected.compare(0, 32, digest) == 0;
}

int EnsureFolderPath(const std::string& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return 1;
    const fs::path p(folder);
    if (folder.empty() || !p.is_absolute()) return 0;
    fs::create_directories(p, ec);
    return fs::is_directory(p, ec) ? 1 : 0;
}

int UnzipAllToFolder(const std::string& archive, const std::string& targetFolder) {
    if (archive.empty() || targetFolder.empty()) return -1;
    if (!EnsureFolderPath(targetFolder)) return -1;
    Zip zip(unzOpen64(archive.c_str()));
    if (!zip) return -1;
    std::vector<Entry> entries;
    std::uint64_t unpacked = 0;
    if (int rc = readEntries(zip.get(), entries, unpacked); rc != 0) return rc;
    if (entries.empty()) return -1;
    // Items that cannot fit would fill the disk the stores and logs write to
    // before failing: refused before anything is written.
    std::error_code spaceError;
    const auto space = fs::space(targetFolder, spaceError);
    if (!spaceError && unpacked > space.available) return -1;

    const fs::path target(targetFolder);
    const fs::path staging = target / (".unpack-" + std::to_string(platform::CurrentProcessId()));
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (!fs::create_directory(staging, ec)) return -1;

    int result = unzGoToFirstFile(zip.get());
    for (std::size_t i = 0; result == UNZ_OK && i < entries.size(); ++i) {
        if (i > 0 && (result = unzGoToNextFile(zip.get())) != UNZ_OK) break;
        const fs::path out = staging / entries[i].name;
        if (entries[i].folder) {
            fs::create_directories(out, ec);
            result = fs::is_directory(out, ec) ? 0 : -1;
        } else {
            result = extractCurrent(zip.get(), out);
        }
    }
    if (result == 0) result = moveInto(staging, target);
    fs::remove_all(staging, ec);
    return result;
}

int DeletePackage(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    return 0;
}

#include "runtime_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform::detail {
namespace {

bool OwnPrivateDir(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat: a symbolic link planted in /tmp by someone else must not be followed.
    if (lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string RuntimeDir() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        std::string dir = std::string(xdg) + "/merchant-suite";
        if (OwnPrivateDir(dir)) return dir;
    }
    std::string dir = "/tmp/merchant-suite-" + std::to_string(getuid());
    return OwnPrivateDir(dir) ? dir : std::string();
}

std::optional<std::string> EncodeObjectName(std::string_view name) {
    for (std::string_view prefix : {std::string_view("Global\\"), std::string_view("Local\\")}) {
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    // Windows allows names of up to MAX_PATH characters.
    if (name.empty() || name.size() > 260) return std::nullopt;
    std::string out;
    for (unsigned char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || (c == '.' && !out.empty());
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    // File names end at 255 bytes: a long name keeps its start and gets a hash
    // of the whole, so that different long names stay different.
    if (out.size() > 200) {
        std::uint64_t h = 14695981039346656037ull;  // FNV-1a
        for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
        char hex[20];
        std::snprintf(hex, sizeof hex, "#%016llx", static_cast<unsigned long long>(h));
        out = out.substr(0, 160) + hex;
    }
    return out;
}

bool OfdLock(int fd, LockKind kind, off_t start, off_t len, bool wait) {
    struct flock fl {};
    fl.l_type = kind == LockKind::Read ? F_RDLCK : kind == LockKind::Write ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EACCES) errno = EAGAIN;
        if (errno != EINTR) return false;
    }
}

}  // namespace platform::detail

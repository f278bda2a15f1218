#include "platform/owner_only_store.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// 0600 on an existing file; `create` makes a missing one with that mode.
bool OwnerOnly(const std::string& path, bool create) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return !create && errno == ENOENT;  // a journal that is not there is fine
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool KeepStoreOwnerOnly(const std::filesystem::path& store) {
    bool ok = OwnerOnly(store.string(), true);
    for (const char* side : {"-journal", "-wal", "-shm"}) ok = OwnerOnly(store.string() + side, false) && ok;
    return ok;
}

}  // namespace platform

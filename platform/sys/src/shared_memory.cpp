#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime_dir.h"

namespace platform {
namespace {

// The companion lock file counts the users of a block: byte 0 guards opening
// and closing, byte 1 carries one read lock per open object. Whoever closes
// and then gets a write lock on byte 1 was the last user and removes the block.
constexpr off_t kGuard = 0;
constexpr off_t kUsers = 1;

}  // namespace

const char* SharedMemoryErrorText(SharedMemoryError e) {
    switch (e) {
        case SharedMemoryError::Ok: return "ok";
        case SharedMemoryError::BadName: return "bad shared memory name";
        case SharedMemoryError::BadSize: return "bad shared memory size";
        case SharedMemoryError::SizeMismatch: return "shared memory exists with a smaller size";
        case SharedMemoryError::SystemError: return "system error";
        case SharedMemoryError::NoView:
            return "shared memory cannot be mapped";
    }
    return "unknown";
}

SharedMemory::~SharedMemory() { Close(); }

SharedMemoryError SharedMemory::Fail(SharedMemoryError e, const std::string& what) {
    sysError_ = what.empty() ? 0 : errno;
    error_ = what.empty() ? SharedMemoryErrorText(e) : what + ": " + std::strerror(sysError_);
    if (lockFd_ >= 0) {
        detail::OfdLock(lockFd_, detail::LockKind::Unlock, kGuard, 2, false);
        close(lockFd_);
        lockFd_ = -1;
    }
    return e;
}

SharedMemoryError SharedMemory::Open(std::string_view name, std::size_t size) {
    Close();
    error_.clear();
    sysError_ = 0;
    auto file = detail::EncodeObjectName(name);
    if (!file) return Fail(SharedMemoryError::BadName, {});
    if (size == 0 || size > kMaxSize) return Fail(SharedMemoryError::BadSize, {});
    const std::string dir = detail::RuntimeDir();
    if (dir.empty()) return Fail(SharedMemoryError::SystemError, "no private runtime folder");

    lockFd_ = open((dir + "/shm." + *file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return Fail(SharedMemoryError::SystemError, "cannot open the lock file");
    if (!detail::OfdLock(lockFd_, detail::LockKind::Write, kGuard, 1, true))
        return Fail(SharedMemoryError::SystemError, "cannot lock");

    // shm names are one flat namespace for all users: the uid keeps them apart,
    // and the runtime folder's hash keeps the block with its lock file (two
    // folders would otherwise share a block that each thinks it alone uses).
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : dir) h = (h ^ c) * 1099511628211ull;
    char folder[20];
    std::snprintf(folder, sizeof folder, "%016llx", static_cast<unsigned long long>(h));
    shmName_ = "/merchant-suite-" + std::to_string(getuid()) + "-" + folder + "-" + *file;
    // No other user alive: whatever is left is stale (a crashed process).
    const bool alone = detail::OfdLock(lockFd_, detail::LockKind::Write, kUsers, 1, false);
    if (alone) shm_unlink(shmName_.c_str());

    int fd = shm_open(shmName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    created_ = fd >= 0;
    if (!created_ && errno == EEXIST) fd = shm_open(shmName_.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(SharedMemoryError::SystemError, "cannot open shared memory");
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return Fail(SharedMemoryError::SystemError, "cannot read shared memory size");
    }
    if (created_ || st.st_size == 0) {
        if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
            close(fd);
            shm_unlink(shmName_.c_str());
            return Fail(SharedMemoryError::SystemError, "cannot size shared memory");
        }
    } else if (static_cast<std::size_t>(st.st_size) < size) {
        close(fd);
        return Fail(SharedMemoryError::SizeMismatch, {});
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);  // the mapping keeps the block
    if (p == MAP_FAILED) return Fail(SharedMemoryError::NoView, "cannot map shared memory");

    // Count this object as a user (a write lock turns into a read lock in one step).
    if (!detail::OfdLock(lockFd_, detail::LockKind::Read, kUsers, 1, true)) {
        munmap(p, size);
        return Fail(SharedMemoryError::SystemError, "cannot lock");
    }
    detail::OfdLock(lockFd_, detail::LockKind::Unlock, kGuard, 1, false);
    data_ = p;
    size_ = size;
    return SharedMemoryError::Ok;
}

void SharedMemory::Close() {
    if (data_) {
        munmap(data_, size_);
        data_ = nullptr;
    }
    if (lockFd_ >= 0) {
        detail::OfdLock(lockFd_, detail::LockKind::Write, kGuard, 1, true);
        detail::OfdLock(lockFd_, detail::LockKind::Unlock, kUsers, 1, false);
        if (detail::OfdLock(lockFd_, detail::LockKind::Write, kUsers, 1, false)) shm_unlink(shmName_.c_str());
        detail::OfdLock(lockFd_, detail::LockKind::Unlock, kGuard, 2, false);
        close(lockFd_);
        lockFd_ = -1;
    }
    size_ = 0;
    created_ = false;
}

}  // namespace platform

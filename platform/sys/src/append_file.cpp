#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

namespace platform {

namespace {

struct KeptFile {
    std::mutex lock;
    std::string path;
    int fd = -1;
    std::uint64_t device = 0, inode = 0;
};

// Never destroyed: a worker may still write while the process ends.
KeptFile& kept() {
    static KeptFile& file = *new KeptFile;
    return file;
}

}  // namespace

bool AppendToFile(const std::string& path, std::string_view bytes) {
    KeptFile& k = kept();
    std::lock_guard<std::mutex> hold(k.lock);
    struct stat st {};
    const bool same = k.fd >= 0 && path == k.path && ::stat(path.c_str(), &st) == 0 &&
                      std::uint64_t(st.st_dev) == k.device && std::uint64_t(st.st_ino) == k.inode;
    if (!same) {
        if (k.fd >= 0) ::close(k.fd);
        k.fd = -1;
        k.path.clear();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return false;
        }
        k.fd = fd;
        k.path = path;
        k.device = std::uint64_t(st.st_dev);
        k.inode = std::uint64_t(st.st_ino);
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(k.fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

}  // namespace platform

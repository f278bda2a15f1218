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
    bool lineOpen = false;  // a failed write stopped inside a line
};

// Never destroyed: a worker may still write while the process ends.
KeptFile& kept() {
    static KeptFile& file = *new KeptFile;
    return file;
}

bool IsKept(const KeptFile& k, const struct stat& st) {
    return std::uint64_t(st.st_dev) == k.device && std::uint64_t(st.st_ino) == k.inode;
}

// Everything of `bytes` or an error; how much went out is in `written`.
bool WriteAll(int fd, std::string_view bytes, std::size_t& written) {
    written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += std::size_t(n);
    }
    return true;
}

}  // namespace

bool AppendToFile(const std::string& path, std::string_view bytes) {
    KeptFile& k = kept();
    std::lock_guard<std::mutex> hold(k.lock);
    struct stat st {};
    // The number kept may have been closed by other code and handed to
    // another file since: it is ours only while it still names the file.
    const bool ours = k.fd >= 0 && ::fstat(k.fd, &st) == 0 && IsKept(k, st);
    const bool same = ours && path == k.path && ::stat(path.c_str(), &st) == 0 && IsKept(k, st);
    if (!same) {
        if (ours) ::close(k.fd);
        k.fd = -1;
        k.path.clear();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return false;
        }
        if (!IsKept(k, st)) k.lineOpen = false;  // the cut line is in another file
        k.fd = fd;
        k.path = path;
        k.device = std::uint64_t(st.st_dev);
        k.inode = std::uint64_t(st.st_ino);
    }
    // After a cut line (a full disk) the next one starts on a line of its own.
    std::string joined;
    if (k.lineOpen && !bytes.empty()) {
        joined.reserve(bytes.size() + 1);
        joined.append(1, '\n').append(bytes);
        bytes = joined;
    }
    std::size_t written = 0;
    const bool ok = WriteAll(k.fd, bytes, written);
    if (ok)
        k.lineOpen = false;  // what the caller wrote, as it wrote it
    else if (written > 0)
        k.lineOpen = bytes[written - 1] != '\n';
    return ok;
}

}  // namespace platform

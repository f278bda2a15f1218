#include "platform/file_status.h"

#include <sys/stat.h>

namespace platform {

std::optional<FileStatus> GetFileStatus(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    FileStatus s;
    s.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.size = std::int64_t(st.st_size);
    s.identity = std::uint64_t(st.st_ino);
    return s;
}

}  // namespace platform

#include "platform/file_status.h"

#include <sys/stat.h>
#include <unistd.h>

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

std::optional<FileOwnership> LinkStatus(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
    FileOwnership o;
    o.isLink = S_ISLNK(st.st_mode);
    o.isRegular = S_ISREG(st.st_mode);
    o.isDirectory = S_ISDIR(st.st_mode);
    o.executable = (st.st_mode & S_IXUSR) != 0;
    o.groupOrOthersWritable = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    o.owner = std::uint32_t(st.st_uid);
    return o;
}

std::uint32_t CurrentUserId() {
    return std::uint32_t(::getuid());
}

}  // namespace platform

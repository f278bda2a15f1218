#include "platform/private_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"
#include "runtime_dir.h"

namespace platform {

bool WriteOwnerOnlyFile(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool whole = ::fchmod(fd, 0600) == 0;
    for (std::size_t at = 0; whole && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        whole = n > 0;
        if (whole) at += std::size_t(n);
    }
    return ::close(fd) == 0 && whole;
}

std::optional<std::filesystem::path> WritePrivateFile(std::string_view stem, std::string_view suffix,
                                                      std::string_view bytes) {
    const std::string dir = detail::RuntimeDir();
    if (dir.empty()) return std::nullopt;
    std::string name = dir + "/" + std::string(stem) + "XXXXXX" + std::string(suffix);
    const int fd = mkstemps(name.data(), int(suffix.size()));  // 0600, never an existing file
    if (fd < 0) return std::nullopt;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(name.c_str());
            return std::nullopt;
        }
        done += std::size_t(n);
    }
    ::close(fd);
    return std::filesystem::path(name);
}

OpenUrlError OpenLocalFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return OpenUrlError::NotAllowed;
    Process opener;
    switch (opener.Start("xdg-open", {file.string()})) {
        case ProcessError::Ok:
            return OpenUrlError::Ok;
        case ProcessError::NotFound:
            return OpenUrlError::NoOpener;
        default:
            return OpenUrlError::Failed;
    }
}

bool IsPrivateFile(const std::filesystem::path& path) {
    const std::string dir = detail::RuntimeDir();
    if (dir.empty() || path.parent_path() != std::filesystem::path(dir) || path.filename().empty())
        return false;
    struct stat st {};
    // lstat: a link planted in the folder is not a page of ours.
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0777) == 0600;
}

bool RemovePrivateFile(const std::filesystem::path& path) {
    return IsPrivateFile(path) && ::unlink(path.c_str()) == 0;
}

OpenUrlError OpenLocalPage(const std::filesystem::path& path) {
    return IsPrivateFile(path) ? OpenLocalFile(path) : OpenUrlError::NotAllowed;
}

}  // namespace platform

/*
 * Lets a helper process put resource limits on itself, write its whole answer to standard output
 * and exit without any cleanup.
 */
#include "platform/confined_child.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {
void Limit(int resource, rlim_t value) {
    // Soft and hard limit are equal, so an unprivileged process cannot raise it again.
    const rlimit r{value, value};
    (void)setrlimit(resource, &r);
}
}  // namespace

void ConfineThisProcess(const ChildLimits& limits) {
    if (limits.noCoreFile) Limit(RLIMIT_CORE, 0);
    // Applies to regular files; a pipe as standard output still works.
    if (limits.noFilesWritten) Limit(RLIMIT_FSIZE, 0);
    if (limits.cpuSeconds) Limit(RLIMIT_CPU, limits.cpuSeconds);
#if !defined(__SANITIZE_ADDRESS__)
    if (limits.memoryBytes) Limit(RLIMIT_AS, rlim_t(limits.memoryBytes));
#endif
}

bool WriteAllToStandardOutput(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + at, bytes.size() - at);
        if (n <= 0) return false;
        // write may take just a part, so the rest follows in the next round.
        at += std::size_t(n);
    }
    return true;
}

void EndAtOnce(int status) {
    ::_exit(status);
}

}  // namespace platform

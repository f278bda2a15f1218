// Fuzz entry point of the update order file (UpD.ini) and the version texts read
// from it: any local program can write the file before the updater starts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "versionkeeper/version_files.h"

namespace {

// The order file lives in memory (one per process, rewritten for each input):
// no disk under the replay's thousands of runs.
struct OrderFile {
    int fd = memfd_create("UpD.ini", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    void write(const std::uint8_t* data, std::size_t size) {
        if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static OrderFile file;
    file.write(data, size);
    const UpdateOrder o = ReadUpdateOrder(file.path);
    if (o.kind.size() > kKindWidth || o.newSoftVer.size() > kVersionWidth || o.newDataVer.size() > kVersionWidth ||
        o.installMd5.size() > kDigestWidth || o.baseUrl.size() > kBaseUrlWidth)
        std::abort();
    // What the updater does with the versions it read.
    const int c = CompareVersion(o.newSoftVer, o.newDataVer);
    if (c != CompareVersion(o.newSoftVer, o.newDataVer) || (c != -14 && c != -1 && c != 0 && c != 1)) std::abort();
    (void)IsAhead(o.newSoftVer, o.newDataVer);
    (void)IsAhead(WithoutFirstChar(o.newSoftVer), o.kind);
    const VersionParts p = SplitVersion(text);
    if (p.prefix.size() + p.number.size() != size) std::abort();
    (void)ValueAfterColon(text);
    return 0;
}

// Fuzz entry point of the update order file (UpD.ini) and the version texts read
// from it: any local program can write the file before the updater starts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testkit/memory_file.h"
#include "versionkeeper/version_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static testkit::MemoryFile file("UpD.ini");
    const UpdateOrder o = ReadUpdateOrder(file.Write(data, size));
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

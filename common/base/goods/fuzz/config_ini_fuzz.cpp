// Fuzz entry point of the readers of config/config.ini, a file of "label:value"
// lines in the program's folder that any local program can write.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/config_files.h"
#include "goods/goods_download.h"
#include "testkit/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testkit::MemoryFile file("config.ini");
    const std::string& path = file.Write(data, size);
    std::string lines[3];
    ReadConfigLines(path, lines);
    for (const auto& v : lines)
        if (v.size() > 1024) std::abort();
    for (const char* label : {"1", "MerchNo", "\xA3\xBA", ""})
        if (ReadLabelValue(path, label).size() > size) std::abort();
    return 0;
}

#include "zip_maker.h"

#include <zip.h>

#include <stdexcept>

void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& items) {
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!z) throw std::runtime_error("cannot create " + path);
    for (const auto& [name, content] : items) {
        zip_fileinfo info{};
        if (!name.empty() && name.back() == '/') info.external_fa = 0x10;
        if (zipOpenNewFileInZip64(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
            throw std::runtime_error("cannot add " + name);
        if (!content.empty()) zipWriteInFileInZip(z, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

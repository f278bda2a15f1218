#include "platform/paths.h"

#include <dlfcn.h>

#include <system_error>

namespace platform {

std::filesystem::path ProgramDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path ModuleDir(const void* address) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    auto file = std::filesystem::canonical(info.dli_fname, ec);
    if (ec) return std::filesystem::path(info.dli_fname).parent_path();
    return file.parent_path();
}

std::string NativeSeparators(std::string_view relative) {
    std::string out(relative);
    for (auto& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::filesystem::path JoinPath(const std::filesystem::path& base, std::string_view relative) {
    std::string rel = NativeSeparators(relative);
    // A leading separator would make the join drop the base.
    std::size_t skip = 0;
    while (skip < rel.size() && rel[skip] == '/') ++skip;
    return base / rel.substr(skip);
}

}  // namespace platform

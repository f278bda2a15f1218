#include "platform/module.h"

#include <dlfcn.h>

#include <system_error>
#include <utility>

namespace platform {

const char* ModuleErrorText(ModuleError e) {
    switch (e) {
        case ModuleError::Ok: return "ok";
        case ModuleError::NotFound: return "library not found";
        case ModuleError::LoadFailed: return "library could not be loaded";
        case ModuleError::MissingExport: return "export not found";
        case ModuleError::NotLoaded: return "library not loaded";
    }
    return "unknown";
}

Module::~Module() { Free(); }

Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      code_(other.code_),
      error_(std::move(other.error_)) {}

Module& Module::operator=(Module&& other) noexcept {
    if (this != &other) {
        Free();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        code_ = other.code_;
        error_ = std::move(other.error_);
    }
    return *this;
}

ModuleError Module::Fail(ModuleError code, std::string text) {
    code_ = code;
    error_ = std::move(text);
    return code;
}

ModuleError Module::Load(const std::filesystem::path& path) {
    Free();
    path_ = path;
    std::error_code ec;
    if (path.empty() || path.string().find('\0') != std::string::npos || !std::filesystem::is_regular_file(path, ec))
        return Fail(ModuleError::NotFound, path.string() + ": no such library");
    // Local binding keeps each library's symbols its own, as on the original platform.
    int flags = RTLD_NOW | RTLD_LOCAL;
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer a freed library stays mapped: the objects it keeps
    // for the process's life stay reachable from its globals (no false leaks),
    // and a report at exit can still name the library's code.
    flags |= RTLD_NODELETE;
#endif
    handle_ = dlopen(path.c_str(), flags);
    if (!handle_) {
        const char* why = dlerror();
        return Fail(ModuleError::LoadFailed, path.string() + ": " + (why ? why : "cannot load"));
    }
    return Fail(ModuleError::Ok, {});
}

ModuleError Module::Pin(const void* address) {
    Free();
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname)
        return Fail(ModuleError::NotFound, "no library holds the address");
    return Load(info.dli_fname);
}

void Module::Free() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* Module::Find(std::string_view name) {
    const std::string symbol(name);
    if (!handle_) {
        (void)Fail(ModuleError::NotLoaded, symbol + ": " + (path_.empty() ? "no library" : path_.string()) + " is not loaded");
        return nullptr;
    }
    // A NUL inside would look up a shorter, different name.
    if (symbol.empty() || symbol.find('\0') != std::string::npos) {
        (void)Fail(ModuleError::MissingExport, "bad export name");
        return nullptr;
    }
    dlerror();
    void* p = dlsym(handle_, symbol.c_str());
    if (!p) {
        (void)Fail(ModuleError::MissingExport, "missing export " + symbol + " in " + path_.string());
        return nullptr;
    }
    (void)Fail(ModuleError::Ok, {});
    return p;
}

void* FindExport(void* handle, std::string_view name) {
    if (!handle || name.empty() || name.find('\0') != std::string_view::npos) return nullptr;
    return dlsym(handle, std::string(name).c_str());
}

}  // namespace platform

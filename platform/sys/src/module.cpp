#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

namespace platform {

namespace {

std::atomic<ModuleUnloadHook> g_unloadHook{nullptr};

// Our libraries reach each other only through Module (none links another), so
// counting the Modules that hold a handle tells when the loader lets it go.
struct Held {
    int count = 0;
    std::uintptr_t begin = 0, end = 0;  // where its segments are mapped
};
// Kept to the end of the process: static Modules are freed during exit.
struct Holders {
    std::mutex lock;
    std::map<void*, Held> byHandle;
};
Holders& TheHolders() {
    static Holders* h = new Holders;
    return *h;
}

Held ExtentOf(void* handle) {
    struct Search {
        ElfW(Addr) base;
        Held found;
    } search{};
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    search.base = map->l_addr;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_addr != s->base) return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD) continue;
                const std::uintptr_t b = info->dlpi_addr + ph.p_vaddr, e = b + ph.p_memsz;
                if (s->found.end == 0 || b < s->found.begin) s->found.begin = b;
                if (e > s->found.end) s->found.end = e;
            }
            return 1;
        },
        &search);
    return search.found;
}

void Hold(void* handle) {
    const Held extent = ExtentOf(handle);  // out of the lock: the loader takes its own
    Holders& h = TheHolders();
    std::lock_guard<std::mutex> lock(h.lock);
    Held& held = h.byHandle[handle];
    if (held.count++ == 0) {
        held.begin = extent.begin;
        held.end = extent.end;
    }
}

// True when the caller held the last reference.
bool Release(void* handle) {
    Holders& h = TheHolders();
    std::lock_guard<std::mutex> lock(h.lock);
    auto it = h.byHandle.find(handle);
    if (it == h.byHandle.end() || --it->second.count > 0) return false;
    h.byHandle.erase(it);
    return true;
}

}  // namespace

void* LoadedModuleAt(const void* address) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    Holders& h = TheHolders();
    std::lock_guard<std::mutex> lock(h.lock);
    for (const auto& [handle, held] : h.byHandle)
        if (a >= held.begin && a < held.end) return handle;
    return nullptr;
}

void SetModuleUnloadHook(ModuleUnloadHook hook) {
    g_unloadHook = hook;
}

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
    Hold(handle_);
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
    void* handle = std::exchange(handle_, nullptr);
    if (!handle) return;
    // Outside the count's lock: the hook and the library's own destructors may
    // free modules in turn.
    if (Release(handle))
        if (ModuleUnloadHook hook = g_unloadHook.load()) hook(handle);
    dlclose(handle);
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

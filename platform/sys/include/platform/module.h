#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform {

enum class [[nodiscard]] ModuleError {
    Ok = 0,
    NotFound,       // no file at the path
    LoadFailed,     // a file, but the loader refused it (not a library, missing dependency)
    MissingExport,  // loaded, but the export is not there
    NotLoaded,      // asked for an export of a module that is not loaded
};

PLATFORM_API const char* ModuleErrorText(ModuleError e);

// A library loaded at run time by full path (the original's LoadLibrary /
// GetProcAddress / FreeLibrary). Freed when the object goes. Failures keep a
// message that names the library or the export.
class PLATFORM_API Module {
public:
    Module() = default;
    ~Module();
    Module(Module&& other) noexcept;
    Module& operator=(Module&& other) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Loads the library at `path`; frees whatever this object held before.
    ModuleError Load(const std::filesystem::path& path);
    // Takes one more reference to the loaded library that holds `address`, so a
    // thread of that library can keep it loaded until the thread is done.
    ModuleError Pin(const void* address);
    void Free();

    bool loaded() const { return handle_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    // The loader's handle, for callers that hand the module to another one.
    void* handle() const { return handle_; }

    // The export `name`, or nullptr (lastError() then names it).
    void* Find(std::string_view name);
    template <class Fn>
    Fn FindAs(std::string_view name) {
        return reinterpret_cast<Fn>(Find(name));
    }

    ModuleError lastCode() const { return code_; }
    const std::string& lastError() const { return error_; }

private:
    ModuleError Fail(ModuleError code, std::string text);

    void* handle_ = nullptr;
    std::filesystem::path path_;
    ModuleError code_ = ModuleError::Ok;
    std::string error_;
};

// An export of a module known only by the loader's handle (the host's module
// handle that plug-ins are given); nullptr when the handle or export is missing.
PLATFORM_API void* FindExport(void* handle, std::string_view name);

// The handle of the library loaded through a Module whose mapping holds
// `address`; nullptr for the program, the system's libraries and the rest.
// Takes no lock of the loader's (which runs a library's destructors under it).
PLATFORM_API void* LoadedModuleAt(const void* address);

// Called with a library's handle just before the last Module holding it frees
// it, while its code is still mapped: the UI layer drops the work the library
// left queued, which could neither run nor be destroyed once it is unmapped.
using ModuleUnloadHook = void (*)(void* handle);
PLATFORM_API void SetModuleUnloadHook(ModuleUnloadHook hook);

}  // namespace platform

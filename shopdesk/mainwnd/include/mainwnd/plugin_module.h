#pragma once

#include <map>
#include <string>

#include "platform/module.h"

// A plug-in library of the program directory: loaded by file name, its exports
// bound by name. A missing file or export is logged by name; the caller then
// skips only the step that needs it.
class PluginModule {
public:
    // The library's file as the host names it ("quicktill.dll"); here the
    // same name with ".so".
    static std::string LibraryFile(const std::string& name);

    // Loads <appDir><file> unless it is loaded already; false when it cannot be.
    bool Load(const std::string& appDir, const std::string& file);
    void Free();
    bool loaded() const { return module_.loaded(); }
    void* handle() const { return module_.handle(); }
    const std::string& file() const { return file_; }

    // Looks the export up again and keeps it (null when missing, logged).
    void* Bind(const char* name);
    // The bound export, or null when it was not bound or is missing.
    void* Bound(const std::string& name) const;
    template <class Fn>
    Fn Get(const std::string& name) const {
        return reinterpret_cast<Fn>(Bound(name));
    }

private:
    platform::Module module_;
    std::string file_;
    std::map<std::string, void*> bound_;
};

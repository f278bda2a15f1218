#include "mainwnd/plugin_module.h"

#include "base/daily_log.h"

std::string PluginModule::LibraryFile(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && name.compare(dot, std::string::npos, ".dll") == 0)
        return name.substr(0, dot) + ".so";
    return name;
}

bool PluginModule::Load(const std::string& appDir, const std::string& file) {
    if (module_.loaded()) return true;
    file_ = file;
    bound_.clear();
    const std::string path = appDir + LibraryFile(file);
    if (module_.Load(path) != platform::ModuleError::Ok) {
        WriteLog("插件", ("未加载模块：" + module_.lastError()).c_str());
        return false;
    }
    return true;
}

void PluginModule::Free() {
    bound_.clear();
    module_.Free();
}

void* PluginModule::Bind(const char* name) {
    void* fn = module_.loaded() ? module_.Find(name) : nullptr;
    if (!fn && module_.loaded()) WriteLog("插件", (file_ + " 缺少函数 " + name).c_str());
    bound_[name] = fn;
    return fn;
}

void* PluginModule::Bound(const std::string& name) const {
    auto it = bound_.find(name);
    return it == bound_.end() ? nullptr : it->second;
}

#include "base/function_permission_cache.h"

FunctionPermissionCache& FunctionPermissionCache::Instance() {
    // Never destroyed: report workers may still ask while the process ends.
    static FunctionPermissionCache& cache = *new FunctionPermissionCache;
    return cache;
}

std::optional<bool> FunctionPermissionCache::Find(int functionId) const {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& e : entries_)
        if (e.first == functionId) return e.second;
    return std::nullopt;
}

void FunctionPermissionCache::Add(int functionId, bool allowed) {
    std::lock_guard<std::mutex> hold(lock_);
    entries_.emplace_back(functionId, allowed);
}

void FunctionPermissionCache::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
}

#pragma once

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The answers of the single-function permission query (7026 with one function
// id), kept for the rest of the run; a rebind empties them. Process-wide.
class FunctionPermissionCache {
public:
    static FunctionPermissionCache& Instance();

    // The first answer kept for the id; nullopt when none.
    std::optional<bool> Find(int functionId) const;
    void Add(int functionId, bool allowed);
    void Clear();

private:
    FunctionPermissionCache() = default;
    mutable std::mutex lock_;
    std::vector<std::pair<int, bool>> entries_;
};

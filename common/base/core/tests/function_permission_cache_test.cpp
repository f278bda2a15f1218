#include "base/function_permission_cache.h"

#include <gtest/gtest.h>

TEST(FunctionPermissionCache, KeepsTheFirstAnswerPerFunctionUntilCleared) {
    auto& cache = FunctionPermissionCache::Instance();
    cache.Clear();
    EXPECT_EQ(cache.Find(17), std::nullopt);
    cache.Add(17, false);
    cache.Add(17, true);
    cache.Add(4, true);
    EXPECT_EQ(cache.Find(17), false);
    EXPECT_EQ(cache.Find(4), true);
    cache.Clear();
    EXPECT_EQ(cache.Find(4), std::nullopt);
}

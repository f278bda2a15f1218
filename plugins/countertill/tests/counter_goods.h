#pragma once

#include <filesystem>
#include <string>

// client.db for the counter cashier: the delivered tables, the placeholder
// goods (ID '0') and these goods (ID '1'), prices in fen as stored:
//   A001 "ABC" stock 0, A002 "Green Tea" stock 3 (PrePrice 8.00 of 10.00),
//   A003 "绿茶饮料" stock 10 (PrePrice empty, 5.50), "B/7" "100%果汁" stock 10 (bar code A002),
//   C004 twenty Chinese characters, stock 12345.
// Returns an empty text or what went wrong.
std::string MakeCounterGoodsDb(const std::filesystem::path& path, bool withPlaceholder = true);
// `count` more goods G000000... ("商品000000"...), in one transaction.
std::string AddGeneratedGoods(const std::filesystem::path& path, int count);

#include "base/host_context.h"
#include "countertill/till_state.h"
#include "testkit/temp_dir.h"

// A program folder for the window outside the test host: the goods above
// (and `extraGoods` generated ones), a profile of its own, a host context on it.
struct CounterFolder {
    testkit::TempDir dir{"countertill"};
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    HostContext ctx;
    explicit CounterFolder(int extraGoods = 0);
};

// A search hit as the cart takes it: "Green Tea" A002, stock 3, 10.00 marked down to 8.00.
SearchGoodsRecord GreenTeaRecord();

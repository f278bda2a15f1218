#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The downloads of bank data into client.db: head banks (7011), the cities of
// a province (7012 "1") and the branches of a head bank in a city (7012 "2").
// No window code: they run on a worker, which reports progress through the
// callbacks and hands the result to the UI thread.
namespace remit {

struct SyncProgress {
    std::function<void(int)> range;  // 0 .. n
    std::function<void(int)> pos;
};

struct SyncResult {
    bool ok = false;
    std::string error;  // why the exchange failed, when not ok
    int total = 0;      // the reply's count
    // (code, name) of the rows stored, in the reply's order.
    std::vector<std::pair<std::string, std::string>> items;
};

// FBankInfo replaced by the reply's head banks that have a code, in one
// transaction; a failure leaves the table as it was.
SyncResult SyncHeadBanks(const std::string& dbPath, const SyncProgress& progress = {});
// The province's cities replaced by the reply's that have a code, in one
// transaction; a failure leaves them as they were.
SyncResult SyncCities(const std::string& provId, const std::string& dbPath, const SyncProgress& progress = {});
// Each branch of the reply stored afresh (rows without a number skipped), in
// one transaction; nothing back from the server changes nothing.
SyncResult SyncBranches(const std::string& provId, const std::string& cityId, const std::string& bankId,
                        const std::string& dbPath, const SyncProgress& progress = {});

// The waits around a download (before its first step, before its end), by
// kind: 0 head banks, 1 cities, 2 branches, 3 branches from the entry page
// (the longer wait before); scaled by the setting
// PayoutSyncPausePercent (100; 0 drops them).
struct SyncWaits {
    std::chrono::milliseconds before, after;
};
SyncWaits SyncWaitsFor(int kind, const std::string& programDir);

inline constexpr const char* kSyncText = "正在同步数据，请稍候......";

}  // namespace remit

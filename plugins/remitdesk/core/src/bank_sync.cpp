#include "remitdesk/bank_sync.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "base/helpers.h"
#include "base/server_request.h"
#include "clientdb/client_db.h"
#include "remitdesk/book_preload.h"
#include "remitdesk/payout_query.h"
#include "remitdesk/settings.h"
#include "remitdesk/utilities.h"

namespace remit {

namespace {

// More rows than a reply can sensibly hold are not asked for.
constexpr int kRowCeiling = 1000000;

using Rows = std::vector<std::pair<std::string, std::string>>;

void Report(const std::function<void(int)>& f, int n) {
    if (f) f(n);
}

// The exchange of a request already filled; the parsed reply, or the error.
bool Exchange(CServerRequest& request, SyncResult& out) {
    char message[kRequestMessageSize] = {};
    const int rc = request.SendAndUnpack(message);
    if (rc == 0) return true;
    out.error = RequestErrorText(message, rc);
    return false;
}

// The reply's records "<prefix><i>" for i below its count, as (code, name).
Rows ReplyRows(const Json::Value& reply, const char* countField, const char* prefix, const char* code,
               const char* name, int& total) {
    total = std::clamp(std::atoi(ReplyMember(reply, countField).c_str()), 0, kRowCeiling);
    Rows rows;
    for (int i = 0; i < total; ++i) {
        const Json::Value& o = reply[prefix + std::to_string(i)];
        if (!o.isObject()) continue;
        std::string c = ReplyMember(o, code);
        if (c.empty()) continue;  // a row without its code cannot be chosen or found again
        rows.emplace_back(std::move(c), ReplyMember(o, name));
    }
    return rows;
}

// The rows written in one transaction (`clear` first, then `insert` for each),
// the progress told; on success they become the result's items.
void StoreRows(const std::string& dbPath, Rows rows, const SyncProgress& progress, SyncResult& out,
               const std::function<void(CClientDb&)>& clear,
               const std::function<void(CClientDb&, const std::pair<std::string, std::string>&)>& insert) {
    Report(progress.range, out.total);
    CClientDb db;
    int stored = -1;
    if (db.Open(dbPath)) {
        StoreBatch batch(db);
        clear(db);
        int i = 0;
        for (const auto& row : rows) {
            insert(db, row);
            Report(progress.pos, i++);
        }
        stored = batch.Commit();
    }
    if (stored != 0) {
        out.error = "保存数据失败";
        return;
    }
    out.items = std::move(rows);
    out.ok = true;
    Report(progress.pos, out.total);
}

}  // namespace

SyncResult SyncHeadBanks(const std::string& dbPath, const SyncProgress& progress) {
    SyncResult out;
    CServerRequest request;
    request.FillHeadFromConfig("7011", GetTimeHHMMSS(), 1);
    if (!Exchange(request, out)) return out;
    Rows rows = ReplyRows(request.ParsedReply(), "ThisBankBatchTotal", "bankcodeData", "bankId", "bankName", out.total);
    StoreRows(dbPath, std::move(rows), progress, out, [](CClientDb& db) { db.ClearTable(4); },
              [](CClientDb& db, const auto& row) { db.InsertHeadBank(row.first, row.second); });
    return out;
}

SyncResult SyncCities(const std::string& provId, const std::string& dbPath, const SyncProgress& progress) {
    SyncResult out;
    CServerRequest request;
    request.FillHeadFromConfig("7012", GetTimeHHMMSS(), 3);
    request.AddRequestField(2, "Type", "1");
    request.AddRequestField(2, "provId", provId);
    if (!Exchange(request, out)) return out;
    Rows rows = ReplyRows(request.ParsedReply(), "ThisBatchTotal", "cityData", "cityId", "cityName", out.total);
    StoreRows(dbPath, std::move(rows), progress, out, [&provId](CClientDb& db) { db.DeleteCitiesOfProvince(provId); },
              [&provId](CClientDb& db, const auto& row) { db.InsertCity({provId, row.first, row.second}); });
    ForgetRegionNames();
    return out;
}

SyncResult SyncBranches(const std::string& provId, const std::string& cityId, const std::string& bankId,
                        const std::string& dbPath, const SyncProgress& progress) {
    SyncResult out;
    std::vector<BankBranchRecord> rows;
    CServerRequest request;
    out.total = std::max(0, request.QueryBankBranches7012(provId, cityId, bankId, rows));
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const BankBranchRecord& b) { return b.BankId.empty(); }),
               rows.end());
    if (rows.empty()) {
        out.ok = true;  // nothing came: nothing changes
        return out;
    }
    Rows items;
    for (auto& b : rows) items.emplace_back(std::move(b.BankId), std::move(b.BankName));
    const BankBranchRecord where{provId, cityId, bankId, "", ""};
    // The stored branches of that city and bank, read once: a row stored once
    // with the same name stays as it is (replacing it would change nothing),
    // so a download does not scan the table once a row.
    std::map<std::string, std::pair<std::string, int>> stored;  // number -> (name, rows)
    StoreRows(
        dbPath, std::move(items), progress, out,
        [&](CClientDb& db) {
            std::vector<BankBranchRecord> rows;
            db.GetBankBranches(rows, where);
            for (const auto& r : rows) {
                auto& s = stored[r.BankId];
                s.first = r.BankName;
                ++s.second;
            }
        },
        [&](CClientDb& db, const auto& row) {
            const auto at = stored.find(row.first);
            if (at != stored.end() && at->second.second == 1 && at->second.first == row.second) return;
            BankBranchRecord b = where;
            b.BankId = row.first;
            b.BankName = row.second;
            if (at != stored.end()) db.DeleteBankBranch(b);
            db.InsertBankInfo(b);
            stored[row.first] = {row.second, 1};
        });
    return out;
}

SyncWaits SyncWaitsFor(int kind, const std::string& programDir) {
    const long percent = std::clamp(std::atol(InfoValue(programDir, "PayoutSyncPausePercent", "100").c_str()), 0L, 1000L);
    const long before = kind == 2 ? 1000 : 2000, after = kind >= 2 ? 500 : 1000;
    return {std::chrono::milliseconds(before * percent / 100), std::chrono::milliseconds(after * percent / 100)};
}

}  // namespace remit

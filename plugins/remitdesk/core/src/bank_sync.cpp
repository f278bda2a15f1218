#include "remitdesk/bank_sync.h"

#include <algorithm>
#include <cstdlib>

#include "base/helpers.h"
#include "base/server_request.h"
#include "clientdb/client_db.h"
#include "remitdesk/settings.h"
#include "remitdesk/utilities.h"

namespace remit {

namespace {

// More rows than a reply can sensibly hold are not asked for.
constexpr int kRowCeiling = 1000000;

std::string Member(const Json::Value& object, const char* name) {
    const Json::Value& v = object[name];
    if (v.isString()) return v.asString();
    if (v.isIntegral()) return std::to_string(v.asLargestInt());
    return {};
}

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
std::vector<std::pair<std::string, std::string>> Rows(const Json::Value& reply, const char* countField,
                                                      const char* prefix, const char* code, const char* name,
                                                      int& total) {
    total = std::clamp(std::atoi(Member(reply, countField).c_str()), 0, kRowCeiling);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < total; ++i) {
        const Json::Value& o = reply[prefix + std::to_string(i)];
        if (!o.isObject()) continue;
        std::string c = Member(o, code);
        if (c.empty()) continue;  // a row without its code cannot be chosen or found again
        rows.emplace_back(std::move(c), Member(o, name));
    }
    return rows;
}

int Store(const std::string& dbPath, const std::function<void(CClientDb&)>& writes) {
    CClientDb db;
    if (!db.Open(dbPath)) return -1;
    StoreBatch batch(db);
    writes(db);
    return batch.Commit();
}

}  // namespace

SyncResult SyncHeadBanks(const std::string& dbPath, const SyncProgress& progress) {
    SyncResult out;
    CServerRequest request;
    request.FillHeadFromConfig("7011", GetTimeHHMMSS(), 1);
    if (!Exchange(request, out)) return out;
    auto rows = Rows(request.ParsedReply(), "ThisBankBatchTotal", "bankcodeData", "bankId", "bankName", out.total);
    Report(progress.range, out.total);
    const int stored = Store(dbPath, [&](CClientDb& db) {
        db.ClearTable(4);
        int i = 0;
        for (const auto& [id, name] : rows) {
            db.InsertHeadBank(id, name);
            Report(progress.pos, i++);
        }
    });
    if (stored != 0) {
        out.error = "保存数据失败";
        return out;
    }
    out.items = std::move(rows);
    out.ok = true;
    Report(progress.pos, out.total);
    return out;
}

SyncResult SyncCities(const std::string& provId, const std::string& dbPath, const SyncProgress& progress) {
    SyncResult out;
    CServerRequest request;
    request.FillHeadFromConfig("7012", GetTimeHHMMSS(), 3);
    request.AddRequestField(2, "Type", "1");
    request.AddRequestField(2, "provId", provId);
    if (!Exchange(request, out)) return out;
    auto rows = Rows(request.ParsedReply(), "ThisBatchTotal", "cityData", "cityId", "cityName", out.total);
    Report(progress.range, out.total);
    const int stored = Store(dbPath, [&](CClientDb& db) {
        db.DeleteCitiesOfProvince(provId);
        int i = 0;
        for (const auto& [id, name] : rows) {
            db.InsertCity({provId, id, name});
            Report(progress.pos, i++);
        }
    });
    if (stored != 0) {
        out.error = "保存数据失败";
        return out;
    }
    out.items = std::move(rows);
    out.ok = true;
    Report(progress.pos, out.total);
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
    out.ok = true;
    if (rows.empty()) return out;
    Report(progress.range, out.total);
    const int stored = Store(dbPath, [&](CClientDb& db) {
        int i = 0;
        for (const auto& b : rows) {
            db.DeleteBankBranch(b);
            db.InsertBankInfo(b);
            Report(progress.pos, i++);
        }
    });
    if (stored != 0) {
        out.ok = false;
        out.error = "保存数据失败";
        return out;
    }
    for (auto& b : rows) out.items.emplace_back(std::move(b.BankId), std::move(b.BankName));
    Report(progress.pos, out.total);
    return out;
}

SyncWaits SyncWaitsFor(int kind, const std::string& programDir) {
    const long percent = std::clamp(std::atol(InfoValue(programDir, "PayoutSyncPausePercent", "100").c_str()), 0L, 1000L);
    const long before = kind == 2 ? 1000 : 2000, after = kind == 2 ? 500 : 1000;
    return {std::chrono::milliseconds(before * percent / 100), std::chrono::milliseconds(after * percent / 100)};
}

}  // namespace remit

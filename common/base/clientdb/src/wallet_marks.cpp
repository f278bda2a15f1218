#include "clientdb/wallet_marks.h"

#include <optional>

#include "store_guard.h"

namespace clientdb {

namespace {
constexpr const char* kTable =
    "create table if not exists QrOutcomeUnknown(OrderNo text, Amount text, PayWay text, OutOrderNo text);";

// One statement after the table is there, in one transaction under the
// store's lock: its own, or the caller's StoreBatch, whose commit then decides.
int Write(CClientDb& db, std::string_view sql, std::initializer_list<detail::Param> params, const char* op) {
    if (!db.IsOpen()) return -2;
    const bool alone = sqlite3_get_autocommit(db.handle()) != 0;
    std::optional<StoreBatch> batch;
    if (alone && !batch.emplace(db).ok()) return -1;
    int rc = detail::Exec(db.handle(), kTable);
    if (rc == SQLITE_OK) rc = detail::Run(db.handle(), sql, params);
    if (rc != SQLITE_OK) {
        detail::LogFailure(db.handle(), op, rc);
        return -1;
    }
    return alone ? batch->Commit() : 0;
}
}  // namespace

int MarkWalletPayment(CClientDb& db, const WalletMark& m) {
    return Write(db, "insert into QrOutcomeUnknown(OrderNo,Amount,PayWay,OutOrderNo) values(?,?,?,?);",
                 {m.OrderNo, m.Amount, m.PayWay, m.OutOrderNo}, "MarkWalletPayment");
}

int ReleaseWalletPayment(CClientDb& db, std::string_view OrderNo) {
    return Write(db, "delete from QrOutcomeUnknown where OrderNo=?;", {OrderNo}, "ReleaseWalletPayment");
}

std::vector<WalletMark> WalletMarks(CClientDb& db) {
    std::vector<WalletMark> out;
    if (!db.IsOpen()) return out;
    detail::Result r;
    // No table: nothing was ever marked.
    if (detail::Run(db.handle(), "select OrderNo,Amount,PayWay,OutOrderNo from QrOutcomeUnknown order by rowid;", {},
                    &r) != SQLITE_OK)
        return out;
    for (auto& row : r.rows)
        if (row.size() == 4) out.push_back({std::move(row[0]), std::move(row[1]), std::move(row[2]), std::move(row[3])});
    return out;
}

}  // namespace clientdb

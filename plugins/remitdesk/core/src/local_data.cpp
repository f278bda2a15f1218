#include "remitdesk/local_data.h"

#include <cstdio>
#include <mutex>

#include "base/local_time.h"
#include "clientdb/client_db.h"
#include "remitdesk/payout_query.h"
#include "remitdesk/params.h"

namespace remit {

namespace {
struct Lists {
    std::mutex lock;
    std::vector<ProvinceRecord> provinces;
    std::vector<HeadBankRecord> banks;
};
Lists& lists() {
    static Lists& l = *new Lists;  // read by pages until the process ends
    return l;
}

std::string NowText() {
    const LocalTime t = NowLocal();
    char b[80];
    std::snprintf(b, sizeof b, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return b;
}
}  // namespace

std::string ClientDbPath(const std::string& programDir) {
    return programDir + kClientDbFile;
}

void FillRegionLists(CClientDb& db) {
    std::vector<ProvinceRecord> provinces;
    std::vector<HeadBankRecord> banks;
    db.GetProvinces(provinces);
    db.GetBanks(banks);
    Lists& l = lists();
    std::lock_guard<std::mutex> hold(l.lock);
    l.provinces = std::move(provinces);
    l.banks = std::move(banks);
    ForgetRegionNames();
}

std::vector<ProvinceRecord> Provinces() {
    Lists& l = lists();
    std::lock_guard<std::mutex> hold(l.lock);
    return l.provinces;
}

std::vector<HeadBankRecord> HeadBanks() {
    Lists& l = lists();
    std::lock_guard<std::mutex> hold(l.lock);
    return l.banks;
}

std::string GetHeadBankField(int index, int which) {
    Lists& l = lists();
    std::lock_guard<std::mutex> hold(l.lock);
    if (index < 0 || index >= int(l.banks.size())) return {};
    if (which == 0) return l.banks[std::size_t(index)].FBankName;
    if (which == 1) return l.banks[std::size_t(index)].FBankId;
    return {};
}

void ClearRegionLists() {
    Lists& l = lists();
    std::lock_guard<std::mutex> hold(l.lock);
    l.provinces.clear();
    l.banks.clear();
    ForgetRegionNames();
}

int SaveLocalOrder(CClientDb& db, clientdb::UsageOrder order) {
    namespace sql = clientdb::sql;
    if (db.CountRows("orders", sql::Condition::Eq("OrderNo", order.OrderNo)) > 0) return 0;
    order.term_seq = "(null)";
    order.mid = ParamText("CYMERCHID");
    order.termid = ParamText("CYINSTID");
    order.TotalNum = "1";
    order.SaveCash = "(null)";
    order.AllDiscount = "(null)";
    if (order.order_date.empty()) order.order_date = NowText();
    order.OrderSrc = "C";
    order.PayState = "1";
    order.CheckState = "0";
    order.Currency = "156";
    order.OrderType = "K";
    return db.InsertUsageOrder(order);
}

int MarkLocalOrderPaid(CClientDb& db, const std::string& orderNo) {
    namespace sql = clientdb::sql;
    const auto where = sql::Condition::Eq("OrderNo", orderNo);
    // Both marks in one transaction: a row is never left paid but unchecked.
    StoreBatch batch(db);
    int rc = db.UpdateField("orders", "PayState", "4", where);
    if (rc == 0) rc = db.UpdateField("orders", "CheckState", "1", where);
    if (rc == 0 && batch.ok()) rc = batch.Commit();
    return rc;
}

}  // namespace remit

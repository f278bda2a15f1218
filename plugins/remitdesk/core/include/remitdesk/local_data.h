#pragma once

#include <optional>
#include <string>
#include <vector>

#include "clientdb/records.h"

namespace clientdb {
class CClientDb;
}
using clientdb::CClientDb;

// The plug-in's share of client.db: the province and head-bank lists that the
// pages read (filled once at start-up), and the local record of a payout order.
namespace remit {

// The one name of the local store under the program directory.
inline constexpr const char* kClientDbFile = "client.db";
std::string ClientDbPath(const std::string& programDir);

// Replaces both lists from the store (the start-up thread); guarded, so the
// pages may read them at any time.
void FillRegionLists(CClientDb& db);
std::vector<ProvinceRecord> Provinces();
std::vector<HeadBankRecord> HeadBanks();
// Name (which 0) or id (which 1) of head bank `index` (from 0); empty outside.
std::string GetHeadBankField(int index, int which);
void ClearRegionLists();

// The orders row of a payout: the caller gives number, amount and purpose;
// the fixed columns are set here, the order written unpaid (PayState "1",
// CheckState "0") and only once per order number. 0 written or already there,
// else the store's code.
int SaveLocalOrder(CClientDb& db, clientdb::UsageOrder order);
// After the card payment: PayState "4", CheckState "1". 0 or the store's code.
int MarkLocalOrderPaid(CClientDb& db, const std::string& orderNo);

}  // namespace remit

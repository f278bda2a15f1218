#pragma once

#include <json/value.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "widgets/date_controls.h"

// The payout orders as the server keeps them (7004, twelve a page), the
// order-date periods, the hand-over of checked unpaid orders to a batch
// payment, and the voucher's figures. No window code: the exchange runs on a
// worker and hands its page to the UI thread.
namespace remit {

inline constexpr int kQueryPageSize = 12;

// The search as the page last ran it: a field key of the filter combo, its
// value (not used for "xdrq") and the order-date range.
struct QueryFilter {
    std::string field = "ReceiveName";
    std::string value;
    std::string start, end;  // YYYY-MM-DD, for "xdrq"
};

// The order-date periods 本日 … 上一月 (0 to 5) around `today`, by the calendar.
struct DayRange {
    std::string start, end;
};
DayRange DateRange(int period, const CalendarDate& today);

// A list row as key/value pairs in the order the page adds them.
using PayoutRow = std::vector<std::pair<std::string, std::string>>;
struct PayoutPage {
    bool ok = false;
    std::string error;  // shown when not ok
    int pageCount = 0;
    std::string label;  // the paging bar's text
    std::vector<PayoutRow> rows;
    long long totalFen = 0;  // the rows' amounts
};
// One reply of 7004 for page `page`; province and city names from the store at `dbPath`.
PayoutPage ParsePayoutPage(const Json::Value& reply, int page, const std::string& dbPath);
// The request's fields as the filter sets them (TransData, then userData).
std::vector<std::pair<std::string, std::string>> QueryFields(const QueryFilter& filter);
// The region names the pages keep are read again after this (a city download).
void ForgetRegionNames();
// (province, city) code pairs replaced by their names as the pages keep them
// (a code the store does not know stays as it is).
void NameRegions(const std::string& dbPath, std::vector<std::pair<std::string, std::string>>& codes);
// Page `page` of the orders matching the filter.
PayoutPage QueryPayouts(const QueryFilter& filter, int page, const std::string& dbPath);

// An amount from the server in fen ("12.5" 1250); a text without a leading number counts 0.
long long AmountFen(const std::string& text);

// What the voucher's payee receives: Amount − Rate − SmsRate, "%.2f".
std::string NetAmount(const std::string& amount, const std::string& rate, const std::string& smsRate);

// An unpaid order checked on the query page, with its place in the list (from 1).
struct CheckedOrder {
    int position = 0;
    std::map<std::string, std::string> values;
};
// The batch review page's rows for the checked orders, and the four sums.
struct BatchHandOver {
    std::vector<PayoutRow> rows;  // cells in the order the review page takes them
    long long netFen = 0, rateFen = 0, smsFen = 0, amountFen = 0;
};
BatchHandOver BuildBatchHandOver(const std::vector<CheckedOrder>& orders);

}  // namespace remit

#pragma once

#include <json/value.h>

#include <mutex>
#include <string>
#include <vector>

#include "sim/frontend_server.h"

namespace sim {

// The fund-collection plug-in's lists of the front end: 7016 (the card
// collections page by page, filtered by order number and dates, or today's
// with Isduty "0") and 5001 (the report "HIS-TOTAL": the six kinds of business
// over a date range, as DataList items). The knobs change the next replies.
class FundQueries {
public:
    struct Row {
        std::string orderNo, termNo, amount, date /* yyyy-mm-dd */, time /* hh:mm:ss */, accType, prcode,
            operatorName;
    };
    struct Knobs {
        bool refusePage = false;
        bool nullCounts = false;  // pageCount and TotalNum "null"
        bool refuseSummary = false;
        bool twoBankCards = false;  // a second 银行卡 item after the first
        bool twoCash = false;       // a second 现金 item after the first
        bool zeroAmounts = false;   // every Val1 "0"
        bool noDataList = false;
        std::string slowBegin;  // a 5001 of this BeginDate is answered after 300 ms
    };

    explicit FundQueries(FrontEndServer& server);
    Knobs& knobs() { return knobs_; }
    void add(Row row);
    // `n` rows on `date`, numbered from the rows already there, Prcode cycling
    // through "Y", "N", "P", "" and "A".
    void seed(int n, const std::string& date);
    // The simulator's today, "yyyy-mm-dd".
    static std::string today();

    Json::Value reply7016(const Json::Value& m);
    Json::Value reply5001(const Json::Value& m);

private:
    std::mutex lock_;
    Knobs knobs_;
    std::vector<Row> rows_;
};

}  // namespace sim

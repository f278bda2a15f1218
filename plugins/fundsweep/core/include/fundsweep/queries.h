#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/json_reply.h"

// The collections the front end lists page by page (7016) and the business
// totals of a day or a date range (5001, the report "HIS-TOTAL"). Texts are GBK.
namespace fund {

// One request of the query page.
struct PaymentQuery {
    std::string orderNo;  // may be empty
    std::string isduty;   // "1" history, "0" today
    std::string startTime, endTime;  // "yyyy-mm-dd"
    int curPage = 1;
    int pageSize = 15;
};

// One row as the list shows it: Prcode "未划付" when the reply has none, the
// operator column "Operator TermNo".
struct PaymentRow {
    std::string orderNo, termNo, amount, time, accType, prcode, operatorName;
    std::string OperatorColumn() const { return operatorName + " " + termNo; }
};

struct PaymentPage {
    int pageCount = 0;
    std::string totalNum;
    std::vector<PaymentRow> rows;  // UserData0 .. ThisBatchTotal - 1
    double sum = 0;                // of the rows' amounts
};

// 7016 for one page; 0 and the page, else the request's result and the reason.
int QueryPayments7016(const PaymentQuery& q, PaymentPage& out, std::string& error);
// The page out of a parsed 7016 reply ("null" and "(null)" read as empty).
PaymentPage ReadPaymentPage(const Json::Value& reply);
PaymentPage ReadPaymentPage(const JsonReply::Value& reply);
// "第 %d 页 共 %d 页 |每页 %d 条 共 %s 条"
std::string PageLabelText(int page, int count, int size, const std::string& total);

// The six kinds of the summary panel, in table order.
inline constexpr int kSummaryKinds = 6;
extern const char* const kSummaryKindNames[kSummaryKinds];

// The amount and count of each kind ("0.00" and "0" when the reply has none).
struct SummaryFigures {
    std::string amount[kSummaryKinds] = {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
    std::string count[kSummaryKinds] = {"0", "0", "0", "0", "0", "0"};
};

// 5001 in the report form for a date range; 0 and the parsed reply, else the
// request's result and the reason (a reason always).
int QuerySummary5001(const HostContext& ctx, const std::string& begin, const std::string& end, Json::Value& reply,
                     std::string& error);
// The reply's DataList items (an array, or objects DataList, DataList0, DataList1 ...
// in their numbers' order) read into the kinds whose name is in Val0: 银行卡 from
// its first item, the others from their last. false when the reply has no DataList.
bool ReadSummary(const Json::Value& reply, SummaryFigures& out);

}  // namespace fund

#include "fundsweep/queries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/daily_log.h"
#include "base/gbk_cut.h"
#include "base/helpers.h"
#include "base/json_text.h"
#include "base/server_request.h"
#include "fundsweep/transport.h"

namespace fund {

namespace {

std::string Text(const Json::Value& v, const char* name) {
    if (!v.isObject()) return {};
    std::string s = JsonMemberText(v, name);
    return s == "null" || s == "(null)" ? std::string() : s;
}

const Json::Value& Member(const Json::Value& v, const std::string& name) {
    const Json::Value* item = v.isObject() ? v.find(name.data(), name.data() + name.size()) : nullptr;
    return item ? *item : Json::Value::nullSingleton();
}

std::size_t Size(const Json::Value& v) {
    return v.size();
}

PaymentPage ReadPage(const Json::Value& reply) {
    PaymentPage page;
    page.pageCount = std::atoi(Text(reply, "pageCount").c_str());
    page.totalNum = Text(reply, "TotalNum");
    // Never more rows than the reply has members: a wild count asks for nothing.
    const int batch = std::atoi(Text(reply, "ThisBatchTotal").c_str());
    const int rows = batch > 0 ? int(std::min<std::size_t>(std::size_t(batch), Size(reply))) : 0;
    std::string name = "UserData";
    page.rows.reserve(std::size_t(rows));
    for (int i = 0; i < rows; ++i) {
        name.resize(8);
        name += std::to_string(i);
        const Json::Value& u = Member(reply, name);
        PaymentRow r{Text(u, "OrderNo"), Text(u, "TermNo"), Text(u, "Amount"), Text(u, "Time"),
                     Text(u, "AccType"), Text(u, "Prcode"), Text(u, "Operator")};
        if (r.prcode.empty()) r.prcode = "未划付";
        page.sum += std::atof(r.amount.c_str());
        page.rows.push_back(std::move(r));
    }
    return page;
}

std::string Text(const JsonReply::Value& v) {
    std::string s = v.Text();
    return s == "null" || s == "(null)" ? std::string() : s;
}

// The row number of "UserData<n>" as std::to_string writes it; -1 for another name.
long RowNumber(std::string_view name) {
    constexpr std::string_view kRow = "UserData";
    if (name.size() <= kRow.size() || name.size() > kRow.size() + 9 || name.compare(0, kRow.size(), kRow) != 0)
        return -1;
    const std::string_view digits = name.substr(kRow.size());
    if (digits.size() > 1 && digits[0] == '0') return -1;
    long n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// What ReadPage reads of the tree, read in place in one pass over each object's
// members rather than one per name; the later of a name given twice wins.
PaymentPage ReadPageInPlace(const JsonReply::Value& reply) {
    PaymentPage page;
    JsonReply::Value pageCount, totalNum, batchTotal;
    // Rows are never more than the members: a row's slot is kept only below that.
    const std::size_t members = reply.IsObject() ? reply.Size() : 0;
    std::vector<JsonReply::Value> found(members);
    reply.ForEachMember([&](std::string_view name, const JsonReply::Value& v) {
        if (name == "pageCount") pageCount = v;
        if (name == "TotalNum") totalNum = v;
        if (name == "ThisBatchTotal") batchTotal = v;
        const long n = RowNumber(name);
        if (n >= 0 && std::size_t(n) < members) found[std::size_t(n)] = v;
    });
    page.pageCount = std::atoi(Text(pageCount).c_str());
    page.totalNum = Text(totalNum);
    const int batch = std::atoi(Text(batchTotal).c_str());
    const std::size_t rows = batch > 0 ? std::min(std::size_t(batch), members) : 0;
    found.resize(rows);
    page.rows.reserve(rows);
    for (const JsonReply::Value& u : found) {
        PaymentRow r;
        std::string* const fields[] = {&r.orderNo, &r.termNo,  &r.amount,      &r.time,
                                       &r.accType, &r.prcode, &r.operatorName};
        JsonReply::Value values[7];
        u.ForEachMember([&](std::string_view name, const JsonReply::Value& v) {
            static constexpr std::string_view kNames[] = {"OrderNo", "TermNo", "Amount", "Time",
                                                          "AccType", "Prcode", "Operator"};
            for (int k = 0; k < 7; ++k)
                if (name == kNames[k]) {
                    values[k] = v;
                    break;
                }
        });
        for (int k = 0; k < 7; ++k) *fields[k] = Text(values[k]);
        if (r.prcode.empty()) r.prcode = "未划付";
        page.sum += std::atof(r.amount.c_str());
        page.rows.push_back(std::move(r));
    }
    return page;
}

}  // namespace

const char* const kSummaryKindNames[kSummaryKinds] = {"现金", "银行卡", "对外付款", "手机充值", "储值卡充值",
                                                      "储值卡消费"};

PaymentPage ReadPaymentPage(const Json::Value& reply) {
    return ReadPage(reply);
}

PaymentPage ReadPaymentPage(const JsonReply::Value& reply) {
    return ReadPageInPlace(reply);
}

int QueryPayments7016(const PaymentQuery& q, PaymentPage& out, std::string& error) {
    CServerRequest r;
    r.FillHeadFromConfig("7016", GetTimeHHMMSS(), 3);
    r.AddRequestField(2, "CurPage", std::to_string(q.curPage));
    r.AddRequestField(2, "PageSize", std::to_string(q.pageSize));
    r.AddRequestField(3, "OrderNo", q.orderNo);
    r.AddRequestField(3, "Isduty", q.isduty);
    r.AddRequestField(3, "StartTime", q.startTime);
    r.AddRequestField(3, "EndTime", q.endTime);
    char message[kRequestMessageSize] = {};
    const int rc = r.SendAndUnpack(message);
    if (rc != 0) {
        error = message[0] ? message : kNoConnectionText;
        WriteLog("资金归集", ("刷卡付款查询失败！" + error).c_str());
        return rc;
    }
    const JsonReply* inPlace = r.ReplyInPlace();
    out = inPlace ? ReadPaymentPage(inPlace->Root()) : ReadPaymentPage(r.ParsedReply());
    return 0;
}

std::string PageLabelText(int page, int count, int size, const std::string& total) {
    char text[200];
    std::snprintf(text, sizeof text, "第 %d 页 共 %d 页 |每页 %d 条 共 %.100s 条", page, count, size, total.c_str());
    return text;
}

int QuerySummary5001(const HostContext& ctx, const std::string& begin, const std::string& end, Json::Value& reply,
                     std::string& error) {
    CServerRequest r;
    r.FillAppHeadOnly("5001", GetTimeHHMMSS());
    const std::pair<const char*, std::string> fields[] = {
        {"CYInstNo", ctx.m_strInstNo}, {"CYMerchNo", ctx.m_strMerchNo}, {"CYTermNo", ctx.m_strInstNo},
        {"ReportName", "HIS-TOTAL"},   {"ReportType", "0"},             {"BeginDate", begin},
        {"EndDate", end},              {"HasDownloadNum", ""},          {"MaxOneBatch", ""}};
    for (const auto& [name, value] : fields) r.AddTopLevelField(name, value);
    char message[kRequestMessageSize] = {};
    int rc;
    try {
        rc = r.SendFlatAndUnpack(message);
    } catch (...) {
        rc = -2;
    }
    if (rc != 0) {
        error = message[0] ? message : kNoConnectionText;
        WriteLog("资金归集", ("报表查询失败，" + error).c_str());
        return rc;
    }
    reply = r.ParsedReply();
    return 0;
}

bool ReadSummary(const Json::Value& reply, SummaryFigures& out) {
    if (!reply.isObject()) return false;
    // The items in the server's order: "DataList" first, then by number.
    std::multimap<long, const Json::Value*> numbered;
    bool any = false;
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        const std::string name = it.name();
        if (name.compare(0, 8, "DataList") != 0) continue;
        const std::string tail = name.substr(8);
        const bool digits = !tail.empty() && tail.size() < 9 &&
                            tail.find_first_not_of("0123456789") == std::string::npos;
        if (!tail.empty() && !digits) continue;
        any = true;
        const long at = tail.empty() ? -1 : std::atol(tail.c_str());
        if (it->isArray()) {
            for (const Json::Value& v : *it) numbered.emplace(at, &v);
        } else {
            numbered.emplace(at, &*it);
        }
    }
    if (!any) return false;
    bool cardSeen = false;
    for (const auto& [at, item] : numbered) {
        (void)at;
        const std::string name = Text(*item, "Val0");
        std::string amount = Text(*item, "Val1");
        if (amount == "0") amount = "0.00";
        const std::string count = Text(*item, "Val2");
        for (int k = 0; k < kSummaryKinds; ++k) {
            if (FindGbkText(name, kSummaryKindNames[k]) == std::string::npos) continue;
            if (k == 1) {  // 银行卡: the first item only
                if (cardSeen) continue;
                cardSeen = true;
            }
            out.amount[k] = amount;
            out.count[k] = count;
        }
    }
    return true;
}

}  // namespace fund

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

// The same reading of a reply read in place.
std::string Text(const JsonReply::Value& v, const char* name) {
    std::string s = v.Member(name).Text();
    return s == "null" || s == "(null)" ? std::string() : s;
}

const Json::Value& Member(const Json::Value& v, const std::string& name) {
    const Json::Value* item = v.isObject() ? v.find(name.data(), name.data() + name.size()) : nullptr;
    return item ? *item : Json::Value::nullSingleton();
}

JsonReply::Value Member(const JsonReply::Value& v, const std::string& name) {
    return v.Member(name);
}

std::size_t Size(const Json::Value& v) {
    return v.size();
}

std::size_t Size(const JsonReply::Value& v) {
    return v.Size();
}

template <typename Reply>
PaymentPage ReadPage(const Reply& reply) {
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
        const auto& u = Member(reply, name);
        PaymentRow r{Text(u, "OrderNo"), Text(u, "TermNo"), Text(u, "Amount"), Text(u, "Time"),
                     Text(u, "AccType"), Text(u, "Prcode"), Text(u, "Operator")};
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
    return ReadPage(reply);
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

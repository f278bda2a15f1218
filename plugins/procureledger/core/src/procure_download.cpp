/*
 * Downloads purchase orders page by page and stores them in the local database. Run builds a
 * request, posts it, checks the reply in stages from empty text to result code, and then maps and
 * saves the page's entries in one transaction. Paging state lives in Run's local variables, so a
 * new run starts again at page 1. The helpers turn loosely typed JSON members into texts and
 * numbers and mask account numbers before they are stored.
 */
#include "procureledger/procure_download.h"

#include <algorithm>

#include "base/daily_log.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"

namespace procure {

namespace {

constexpr const char* kFailTag = "备货星订单下载失败";

std::string Member(const Json::Value& entry, const char* name) {
    const Json::Value& v = entry[name];
    return v.isString() ? v.asString() : JsonMemberText(entry, name);
}

// Accepts a count sent as a number or as text: 5, 5.7 and "5" all give 5. A missing member or text
// without leading digits gives 0.
long Number(const Json::Value& reply, const char* name) {
    const Json::Value& v = reply[name];
    if (v.isIntegral()) return long(v.asInt64());
    if (v.isDouble()) return long(v.asDouble());
    if (v.isString()) return std::atol(v.asCString());
    return 0;
}

}  // namespace

std::string MaskAccount(std::string_view account) {
    const std::size_t n = account.size();
    if (n == 0) return {};
    // Sixteen characters show as the first 6, six asterisks and the last 4.
    if (n >= 10) return std::string(account.substr(0, 6)) + std::string(n - 10, '*') + std::string(account.substr(n - 4));
    // Must come before the last return: with fewer than 4 characters, n - 4 would wrap round to a
    // huge unsigned size.
    if (n <= 4) return std::string(n, '*');
    return std::string(n - 4, '*') + std::string(account.substr(n - 4));
}

std::string OrderTime(std::string_view transday, std::string_view transtime) {
    std::string time(transtime);
    // "12:34:56" becomes "12:34". The size check is needed because erase throws when its start
    // lies past the end.
    if (time.size() > 5) time.erase(5, 3);
    return std::string(transday) + " " + time;
}

ProcureOrderRecord MapOrderEntry(const Json::Value& e) {
    ProcureOrderRecord o;
    o.orderno = Member(e, "no");
    o.amount = Member(e, "setAmount");
    o.rate = Member(e, "rate");
    // The names cross over: the entry's "amount" goes to allmoney, while the record's amount comes
    // from "setAmount".
    o.allmoney = Member(e, "amount");
    o.cgsname = Member(e, "proof");
    o.paystatus = Member(e, "status");
    o.clearstatues = Member(e, "proc_code") == "P" ? "1" : "0";
    o.orderstatues = Member(e, "manage_status");
    o.ordertime = OrderTime(Member(e, "transday"), Member(e, "transtime"));
    o.payman = Member(e, "invoiceMan");
    o.paycc = MaskAccount(Member(e, "payacc"));
    o.paybankid = Member(e, "paybankid");
    o.paybank = Member(e, "paybank");
    o.revman = Member(e, "receivename");
    o.revcc = MaskAccount(Member(e, "receiveacc"));
    o.recbankid = Member(e, "receivebankid");
    o.revccbank = Member(e, "receivebank");
    o.ordertype = Member(e, "Type");
    // Copied from the record, so payman has to be filled first.
    o.remitter = o.payman;
    o.username = Member(e, "username");
    o.invoice.clear();
    o.note = Member(e, "note");
    o.usefull = Member(e, "useage");
    o.cgsaddr = Member(e, "address");
    o.cgstel = Member(e, "telephone");
    o.cgsmanage = Member(e, "manager");
    o.cgscymerch = Member(e, "merch");
    return o;
}

std::string BuildOrderListRequest(const Settings& s, int page) {
    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("C0004");
    root["pageSize"] = std::to_string(kPageSize);
    root["curPage"] = std::to_string(page);
    root["merchNo"] = s.merchNo;
    root["OrderNo"] = "";
    root["proc_code"] = "";
    root["StartDate"] = "";
    root["endDate"] = "";
    root["type"] = "C";
    root["UserName"] = s.userName;
    return WriteJsonCompact(root);
}

std::string StorePath(const std::string& programDir) {
    // An empty folder gives the relative name "client.db"; testing it first also keeps back() from
    // being called on an empty string.
    if (programDir.empty() || programDir.back() == '/') return programDir + "client.db";
    return programDir + "/client.db";
}

// The result starts as Failed, so the bare returns in the error branches report a failure; Done
// and Stopped are set explicitly.
Result Download::Run(const std::atomic<bool>& stop, const Progress& progress) {
    Result result;
    CClientDb db;
    const std::string path = StorePath(settings_.programDir);
    if (db.Open(path)) db.CreateTablesIfMissing("bhxorderinfo");
    int page = 1;
    long count = 0;
    for (;;) {
        if (stop.load()) {
            result.end = End::Stopped;
            return result;
        }
        const std::string body = BuildOrderListRequest(settings_, page);
        std::string reply;
        ++result.requests;
        (void)HttpPostJson(settings_.url, body, reply, nullptr, settings_.timeoutSeconds);
        // The post's return value is dropped, and an empty reply is what counts as a failed
        // connection.
        if (reply.empty()) {
            result.boxText = "连接失败,请检查本地网络或者稍候再试！";
            WriteLog(kFailTag, "连接失败,请检查本地网络或者稍候再试");
            return result;
        }
        // The JSON is read from offset body.size() onward, so a reply no longer than the request
        // leaves nothing to parse.
        if (reply.size() <= body.size()) {
            WriteLog(kFailTag, "服务器返回报文有误");
            return result;
        }
        Json::Value root;
        if (!ParseJsonText(reply.substr(body.size()), root) || !root.isObject()) {
            result.boxText = "服务器返回报文有误";
            WriteLog(kFailTag, "服务器返回json格式报文有误");
            return result;
        }
        if (!root.isMember("code")) return result;
        const std::string code = JsonMemberText(root, "code");
        if (code != "00") {
            WriteLog("备货星订单下载失败，返回码：", code.c_str());
            return result;
        }
        const long total = Number(root, "Total");
        result.total = int(total);
        // Besides ending an empty download, this keeps the division by total below from meeting
        // zero.
        if (total <= 0) {
            result.end = End::Done;
            return result;
        }
        // Entries past the array or without an order number are never stored.
        const Json::Value& list = root["orderListData"];
        const long listed = list.isArray() ? long(list.size()) : 0;
        // The announced count is held to the entries present: 5 announced with 3 listed gives 3,
        // and a negative count gives 0.
        const long n = std::max(0L, std::min(Number(root, "ThisBankBatchTotal"), listed));
        if (n == 0) {
            result.end = End::Done;
            return result;
        }
        {
            // The inner scope ends the batch before the stop check, so a stop does not undo a page
            // already committed.
            StoreBatch batch(db);
            int pageStored = 0;
            for (long i = 0; i < n; ++i) {
                const ProcureOrderRecord row = MapOrderEntry(list[Json::ArrayIndex(i)]);
                if (row.orderno.empty()) continue;
                if (db.SaveProcureOrder(row) == 0) ++pageStored;
            }
            if (batch.ok() && batch.Commit() != 0) pageStored = 0;  // the page was undone
            result.stored += pageStored;
        }
        if (stop.load()) {
            result.end = End::Stopped;
            return result;
        }
        ++page;
        // Counts entries received, including those skipped or not saved, so it can run ahead of
        // result.stored.
        count += n;
        if (progress) progress(int(std::min(100L, count * 100 / total)));
        // Rounds up: a total of 12 gives 16 / 5 = 3 pages. Since page has already moved on, page 4
        // ends the loop even when short pages kept count below total.
        const long lastPage = (total + kPageSize - 1) / kPageSize;
        if (count >= total || page > lastPage) {
            result.end = End::Done;
            return result;
        }
    }
}

}  // namespace procure

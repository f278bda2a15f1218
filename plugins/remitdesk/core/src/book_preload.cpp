#include "remitdesk/book_preload.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/server_request.h"
#include "clientdb/client_db.h"
#include "remitdesk/bank_sync.h"

namespace remit {

namespace {

// Pages asked for at most: a server whose page count never ends cannot hold the start-up.
constexpr int kPageCeiling = 100000;

std::string Member(const Json::Value& object, const char* name) {
    const Json::Value& v = object[name];
    if (v.isString()) return v.asString();
    if (v.isIntegral()) return std::to_string(v.asLargestInt());
    return {};
}

// The objects whose member name starts with "UserData" (the top level and
// TransData), numbered by the digits after the prefix: jsoncpp lists members
// by name, which would put "UserData10" before "UserData2".
using Numbered = std::pair<long, const Json::Value*>;
void CollectUserData(const Json::Value& object, std::vector<Numbered>& found) {
    if (!object.isObject()) return;
    for (const auto& name : object.getMemberNames()) {
        if (name.compare(0, 8, "UserData") != 0) continue;
        const Json::Value& v = object[name];
        const long n = std::atol(name.c_str() + 8);
        if (v.isObject()) found.emplace_back(n, &v);
        if (v.isArray())
            for (const auto& e : v)
                if (e.isObject()) found.emplace_back(n, &e);
    }
}

std::string PageCount(const Json::Value& reply) {
    std::string s = Member(reply, "pageCount");
    if (s.empty() && reply["TransData"].isObject()) s = Member(reply["TransData"], "pageCount");
    return s;
}

bool Request7002(CServerRequest& request, const std::string& kind, int page) {
    request.FillHeadFromConfig("7002", GetTimeHHMMSS(), 3);
    request.AddRequestField(2, "MsgType", kind);
    request.AddRequestField(2, "CurPage", std::to_string(page));
    request.AddRequestField(2, "PageSize", "30");
    request.AddRequestField(3, "Name", "");
    char message[kRequestMessageSize] = {};
    return request.SendAndUnpack(message) == 0;
}

}  // namespace

int ParsePayeeReply(const Json::Value& reply, const std::string& kind, std::vector<PayeeRecord>& rows) {
    if (!reply.isObject()) return 0;
    std::vector<Numbered> items;
    CollectUserData(reply, items);
    CollectUserData(reply["TransData"], items);
    if (items.empty()) return 0;
    std::stable_sort(items.begin(), items.end(),
                     [](const Numbered& a, const Numbered& b) { return a.first < b.first; });
    for (const auto& [number, u] : items) {
        (void)number;
        rows.push_back(PayeeFromReply(*u, kind));
    }
    return std::atoi(PageCount(reply).c_str());
}

std::string ReplyMember(const Json::Value& object, const char* name) {
    return object.isObject() ? Member(object, name) : std::string();
}

PayeeRecord PayeeFromReply(const Json::Value& u, const std::string& kind) {
    PayeeRecord p;
    p.Type = kind;
    p.ID = ReplyMember(u, "ID");
    p.Name = ReplyMember(u, "Name");
    p.Account = ReplyMember(u, "Account");
    p.Phone = ReplyMember(u, "Phone");
    p.Bank.ProvId = ReplyMember(u, "ProvId");
    p.Bank.CityID = ReplyMember(u, "CityId");
    p.Bank.FBankId = ReplyMember(u, "NomBankId");
    p.Bank.BankId = ReplyMember(u, "BankId");
    p.Bank.BankName = ReplyMember(u, "Bankname");
    return p;
}

BookLoad LoadBook(const std::string& kind, const StopAsked& stop) {
    BookLoad book;
    CServerRequest request;
    if (!Request7002(request, kind, 1)) return book;
    book.firstPageOk = true;
    int pages = ParsePayeeReply(request.ParsedReply(), kind, book.rows);
    for (int page = 2; page <= pages && page <= kPageCeiling; ++page) {
        if (stop && stop()) return {};
        if (!Request7002(request, kind, page)) continue;
        pages = ParsePayeeReply(request.ParsedReply(), kind, book.rows);
    }
    return book;
}

int PreloadBooks(const std::string& dbPath, std::vector<PayeeRecord>& records, const StopAsked& stop) {
    WriteLog("对外付款", "开始获取收付款人的信息");
    const BookLoad payers = LoadBook(kPayerKind, stop);
    if (stop && stop()) return 0;
    const BookLoad payees = LoadBook(kPayeeKind, stop);
    if (stop && stop()) return 0;
    records = payers.rows;
    records.insert(records.end(), payees.rows.begin(), payees.rows.end());
    WriteLog("对外付款", ("成功获取收付款人信息,总共:" + std::to_string(records.size()) + " 条").c_str());
    if (!payers.firstPageOk && !payees.firstPageOk) return int(records.size());

    CClientDb db;
    if (!db.Open(dbPath)) return int(records.size());
    WriteLog("对外付款", "开始保存数据信息");
    {
        StoreBatch batch(db);
        db.ClearPayees(0);  // staging rows of an earlier run never reach the book
        for (const BookLoad* book : {&payers, &payees}) {
            const std::string kind = book == &payers ? kPayerKind : kPayeeKind;
            if (book->firstPageOk) {
                for (const auto& p : book->rows) db.InsertPayee(p, 0);
                continue;
            }
            // The book whose download failed goes back into the staging table as it was.
            std::vector<PayeeRecord> kept;
            db.GetPayees(kind, kept);
            for (auto& p : kept) {
                p.Type = kind;
                db.InsertPayee(p, 0);
            }
        }
        if (batch.Commit() != 0) {
            db.ClearPayees(0);
            return int(records.size());
        }
    }
    db.CommitTempPayees();
    WriteLog("对外付款", "完成保存数据信息");
    return int(records.size());
}

int SyncHeadBanksQuiet(const std::string& dbPath) {
    const SyncResult r = SyncHeadBanks(dbPath);
    return r.ok ? int(r.items.size()) : -1;
}

}  // namespace remit

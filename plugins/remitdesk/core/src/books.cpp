#include "remitdesk/books.h"

#include <cstdio>
#include <cstdlib>

#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/server_request.h"
#include "clientdb/client_db.h"
#include "remitdesk/book_preload.h"
#include "remitdesk/payout_query.h"
#include "remitdesk/utilities.h"

namespace remit {

namespace {

constexpr const char* kSaveTag = "收付款人新增";
// Pages of the id lookup asked for at most.
constexpr int kLookupPages = 10000;

const BookTexts kTexts[2] = {
    {"0", "收款人管理", "编辑/汇款/删除", "收款"},
    {"1", "付款人管理", "编辑/删除", "付款"},
};

std::string ErrorText(const char* message, int rc) {
    return RequestErrorText(message, rc);
}

}  // namespace

const BookTexts& TextsOf(int kind) {
    return kTexts[kind == 1 ? 1 : 0];
}

BookPage ParseBookPage(const Json::Value& reply, int page, const std::string& dbPath) {
    BookPage out;
    out.ok = true;
    out.pageCount = std::atoi(ReplyMember(reply, "pageCount").c_str());
    const int n = std::atoi(ReplyMember(reply, "ThisBatchTotal").c_str());
    char label[160];
    std::snprintf(label, sizeof label, "第 %d 页 共 %d 页 |每页 %d 条 共 %s 条", page, out.pageCount, kBookPageSize,
                  ReplyMember(reply, "TotalNum").c_str());
    out.label = label;
    std::vector<std::pair<std::string, std::string>> regions;
    for (int i = 0; i < n && i < kLookupPages; ++i) {
        const Json::Value& u = reply["UserData" + std::to_string(i)];
        BookRow row;
        row.record = PayeeFromReply(u, {});
        if (row.record.ID.empty()) continue;
        row.remark = ReplyMember(u, "Remark");
        row.number = int(out.rows.size()) + 1;
        regions.emplace_back(row.record.Bank.ProvId, row.record.Bank.CityID);
        out.rows.push_back(std::move(row));
    }
    NameRegions(dbPath, regions);
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        // The store answers an unknown code with the code itself; the region shows nothing for it.
        const auto& bank = out.rows[i].record.Bank;
        const auto& [prov, city] = regions[i];
        out.rows[i].areaname = (prov == bank.ProvId ? std::string() : prov) + (city == bank.CityID ? std::string() : city);
    }
    return out;
}

BookPage QueryBookPage(int kind, int page, const std::string& name, const std::string& dbPath) {
    const BookTexts& t = TextsOf(kind);
    CServerRequest request;
    request.FillHeadFromConfig("7002", GetTimeHHMMSS(), 3);
    request.AddRequestField(2, "MsgType", t.kind);
    request.AddRequestField(2, "CurPage", std::to_string(page));
    request.AddRequestField(2, "PageSize", std::to_string(kBookPageSize));
    request.AddRequestField(3, "Name", name);
    char message[kRequestMessageSize] = {};
    const int rc = request.SendAndUnpack(message);
    if (rc != 0) {
        BookPage failed;
        failed.error = ErrorText(message, rc);
        WriteLog(t.tag, ("收款信查询请求返回结果：" + failed.error).c_str());
        return failed;
    }
    return ParseBookPage(request.ParsedReply(), page, dbPath);
}

Outcome DeleteBookRecord(int kind, const std::string& id, const std::string& dbPath) {
    const BookTexts& t = TextsOf(kind);
    const std::string who = kind == 1 ? "付款人" : "收款人";
    CServerRequest request;
    request.FillHeadFromConfig("7001", GetTimeHHMMSS(), 3);
    request.AddRequestField(2, "MsgType", t.kind);
    request.AddRequestField(2, "oprType", "3");
    request.AddRequestField(3, "ID", id);
    for (const char* k : {"Name", "Account", "ProvId", "CityId", "NomBankId", "BankId", "ClearBankId", "Phone",
                          "Remark", "MerchId", "BenId"})
        request.AddRequestField(3, k, "");
    char message[kRequestMessageSize] = {};
    const int rc = request.SendAndUnpack(message);
    Outcome out;
    if (rc != 0) {
        out.error = ErrorText(message, rc);
        WriteLog(t.tag, ("删除" + who + "失败：" + out.error).c_str());
        return out;
    }
    out.ok = true;
    CClientDb db;
    if (db.Open(dbPath)) db.DeletePayee(id, t.kind);
    WriteLog(t.tag, ("删除" + who + "成功").c_str());
    return out;
}

std::string MaskAccount(const std::string& account) {
    if (account.size() <= 10) return std::string(account.size(), '*');
    return account.substr(0, 6) + std::string(account.size() - 10, '*') + account.substr(account.size() - 4);
}

CheckFailure CheckPayeeInput(const PayeeInput& in) {
    const std::string role = TextsOf(in.kind).role;
    if (in.name.empty()) return {"请输入" + role + "人姓名", 1};
    if (in.account.empty()) return {"请输入" + role + "人卡（账）号", 2};
    if (in.bankKind.empty()) return {"请选择" + role + "行别", 0};
    if (in.provId.empty()) return {"请选择省份地区", 0};
    if (in.cityId.empty()) return {"请选择城市地区", 0};
    if (in.branchId.empty()) return {"请选择开户网点", 0};
    return {};
}

bool CheckAccountBank(const std::string& account, const std::string& bankName) {
    CServerRequest request;
    request.FillHeadFromConfig("7000", GetTimeHHMMSS(), 3);
    request.AddRequestField(3, "ReceiveAcc", account);
    request.AddRequestField(3, "ReceiveBank", bankName);
    char message[kRequestMessageSize] = {};
    return request.SendAndUnpack(message) == 0;
}

std::string NewRecordId(const Json::Value& reply7001, int kind, const std::string& name, const std::string& account) {
    for (const Json::Value* o : {&reply7001, &reply7001["TransData"], &reply7001["userData"]}) {
        const std::string id = ReplyMember(*o, "ID");
        if (!id.empty()) return id;
    }
    const char* k = TextsOf(kind).kind;
    int pages = 1;
    for (int page = 1; page <= pages && page <= kLookupPages; ++page) {
        CServerRequest request;
        request.FillHeadFromConfig("7002", GetTimeHHMMSS(), 3);
        request.AddRequestField(2, "MsgType", k);
        request.AddRequestField(2, "CurPage", std::to_string(page));
        request.AddRequestField(2, "PageSize", "10");
        request.AddRequestField(3, "Name", name);
        char message[kRequestMessageSize] = {};
        if (request.SendAndUnpack(message) != 0) break;
        std::vector<PayeeRecord> rows;
        pages = ParsePayeeReply(request.ParsedReply(), k, rows);
        for (const auto& r : rows)
            if (!r.ID.empty() && r.Name == name && r.Account == account) return r.ID;
    }
    return {};
}

SaveResult SavePayee(const PayeeInput& in, const std::string& merchId, const std::string& dbPath) {
    SaveResult out;
    const CheckFailure check = CheckPayeeInput(in);
    if (!check.message.empty()) {
        out.checkFailed = true;
        out.error = check.message;
        return out;
    }
    if (!CheckAccountBank(in.account, in.bankKindName)) {
        out.checkFailed = true;
        out.error = kAccountBankMismatch;
        return out;
    }
    const BookTexts& t = TextsOf(in.kind);
    CServerRequest request;
    request.FillHeadFromConfig("7001", GetTimeHHMMSS(), 3);
    request.AddRequestField(2, "MsgType", t.kind);
    request.AddRequestField(2, "oprType", in.mode == 1 ? "1" : "0");
    request.AddRequestField(3, "ID", in.mode == 1 ? in.id : std::string());
    request.AddRequestField(3, "Name", in.name);
    request.AddRequestField(3, "Account", in.account);
    request.AddRequestField(3, "ProvId", in.provId);
    request.AddRequestField(3, "CityId", in.cityId);
    request.AddRequestField(3, "NomBankId", in.bankKind);
    request.AddRequestField(3, "BankId", in.branchId);
    request.AddRequestField(3, "ClearBankId", "");
    request.AddRequestField(3, "Phone", in.phone);
    request.AddRequestField(3, "Remark", in.remark);
    request.AddRequestField(3, "MerchId", merchId);
    request.AddRequestField(3, "BenId", "");
    char message[kRequestMessageSize] = {};
    const int rc = request.SendAndUnpack(message);
    if (rc != 0) {
        out.error = ErrorText(message, rc);
        WriteLog(kSaveTag, ("新增/修改收付款人失败，返回：" + out.error).c_str());
        return out;
    }
    PayeeRecord row;
    row.Type = t.kind;
    row.Name = in.name;
    row.Account = in.account;
    row.Phone = in.phone;
    row.Bank = {in.provId, in.cityId, in.bankKind, in.branchId, in.branchName};
    CClientDb db;
    const bool open = db.Open(dbPath);
    if (in.mode == 1) {
        row.ID = in.id;
        if (open) db.UpdatePayee(row);
    } else {
        row.ID = NewRecordId(request.ParsedReply(), in.kind, in.name, in.account);
        if (row.ID.empty()) WriteLog(kSaveTag, ("新记录未找到ID，账号 " + MaskAccount(in.account)).c_str());
        if (open) db.InsertPayee(row, 1);
    }
    out.saved = true;
    out.id = row.ID;
    return out;
}

std::vector<ChooseRow> ChooseRows(const std::vector<PayeeRecord>& records, const std::string& filter) {
    std::vector<ChooseRow> rows;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PayeeRecord& r = records[i];
        if (filter.empty() || r.Name.find(filter) != std::string::npos ||
            r.Bank.BankName.find(filter) != std::string::npos)
            rows.push_back({int(i) + 1, r});
    }
    return rows;
}

}  // namespace remit

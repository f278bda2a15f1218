/*
 * Answers the payee, payer and bank requests 7002, 7011 and 7012 with generated records, and
 * builds plain success replies for 7000 and 7001. Records are computed from their index, so paging
 * through a list gives the same data each time. The serve functions store a copy of their settings
 * in the handler, so later changes to the caller's object have no effect. The one piece of shared
 * state is the counter behind new record IDs.
 */
#include "sim/payee_book.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "sim/frontend_defaults.h"

namespace sim {

namespace {
std::string Text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}
}  // namespace

// Kind "1" is a payer, any other value a payee, and the ID ranges start apart: index 7 gives
// 500007 or 100007. The awkward flag changes only records 2 to 5.
Json::Value payeeRecord(const std::string& kind, long i, bool awkward) {
    const std::string who = kind == "1" ? "付款人" : "收款人";
    Json::Value r(Json::objectValue);
    r["ID"] = std::to_string((kind == "1" ? 500000 : 100000) + i);
    r["Name"] = who + std::to_string(i);
    r["Account"] = "62" + std::to_string(17000000000000000L + i * 7919L);
    r["Phone"] = std::to_string(13800000000L + i);
    r["ProvId"] = "11";
    r["CityId"] = "1100";
    r["NomBankId"] = "10" + std::to_string(i % 5);
    r["BankId"] = "3011000" + std::to_string(10000 + i % 997);
    r["Bankname"] = "测试银行第" + std::to_string(i % 997) + "支行";
    r["Remark"] = "";
    if (awkward) {
        // Record 2 lacks the ID member altogether, which differs from an empty one.
        if (i == 2) r.removeMember("ID");
        // Two neighbouring records share a name, so a name alone does not identify a record.
        if (i == 3 || i == 4) r["Name"] = who + "同名";
        if (i == 5) {
            // The values contain commas, colons, a brace and even a field name, which trips a
            // reader that splits the JSON text by hand instead of parsing it.
            r["Name"] = who + "甲,ID:999";
            r["Bankname"] = "测试:银行}支行,NomBankId:1";
        }
    }
    return r;
}

Json::Value payeePageReply(const Json::Value& m, const PayeeBook& book) {
    const Json::Value& t = m["TransData"];
    const std::string kind = Text(t["MsgType"]);
    const long total = kind == "1" ? book.payers : book.payees;
    // Page and size are at least 1, even for missing or unreadable text; this also keeps the
    // division below from dividing by zero.
    const long page = std::max(1L, std::atol(Text(t["CurPage"]).c_str()));
    const long size = std::max(1L, std::atol(Text(t["PageSize"]).c_str()));
    Json::Value v = echoReply(m, "7002_00", "交易成功");
    // Rounds up: 45 records at 20 per page give (45 + 19) / 20 = 3 pages.
    const long pages = (total + size - 1) / size;
    v["pageCount"] = std::to_string(pages);
    v["TotalNum"] = std::to_string(total);
    long n = 0;
    // Page 3 of that list covers records 41 to 45, sent as UserData0 to UserData4. A page past the
    // end runs no rounds and reports a batch of 0.
    for (long i = (page - 1) * size + 1; i <= std::min(total, page * size); ++i, ++n)
        v["UserData" + std::to_string(n)] = payeeRecord(kind, i, book.awkward);
    v["ThisBatchTotal"] = std::to_string(n);
    return v;
}

void servePayeeBook(FrontEndServer& server, const PayeeBook& book) {
    server.script("7002", ReplyWith{[book](const RecordedRequest&, const Json::Value& m) {
                      return payeePageReply(m, book);
                  }});
}

Json::Value headBankReply(const Json::Value& m, const HeadBankList& list) {
    Json::Value v = echoReply(m, "7011_00", "交易成功");
    v["ThisBankBatchTotal"] = std::to_string(list.count);
    static const char* names[] = {"中国工商银行", "中国农业银行", "中国银行", "中国建设银行", "交通银行"};
    for (int i = 0; i < list.count; ++i) {
        Json::Value b(Json::objectValue);
        // emptyId blanks only the second bank; the others count up from "102". Names repeat after
        // five banks while the ids go on.
        b["bankId"] = list.emptyId && i == 1 ? std::string() : "10" + std::to_string(2 + i);
        b["bankName"] = names[i % 5];
        v["bankcodeData" + std::to_string(i)] = b;
    }
    return v;
}

void serveHeadBanks(FrontEndServer& server, const HeadBankList& list) {
    server.script("7011", ReplyWith{[list](const RecordedRequest&, const Json::Value& m) {
                      return headBankReply(m, list);
                  }});
}

Json::Value bankCatalogueReply(const Json::Value& m, const BankCatalogue& catalogue) {
    const Json::Value& t = m["TransData"];
    const bool branches = Text(t["Type"]) == "2";
    Json::Value v = echoReply(m, "7012_00", "交易成功");
    const int n = branches ? catalogue.branches : catalogue.cities;
    v["ThisBatchTotal"] = std::to_string(n);
    for (int i = 0; i < n; ++i) {
        Json::Value row(Json::objectValue);
        // Only whether code is empty matters below; the ids sent are put together from the
        // request. City row 2 for provId "44" becomes "44102".
        const std::string code = catalogue.emptyCode && i == 1 ? std::string() : std::to_string(i + 1);
        if (branches) {
            row["bankId"] = code.empty() ? code : Text(t["bankId"]) + Text(t["cityId"]) + std::to_string(100000 + i);
            row["bankName"] = "测试银行" + Text(t["cityId"]) + "第" + std::to_string(i + 1) + "支行";
            v["bankData" + std::to_string(i)] = row;
        } else {
            row["cityId"] = code.empty() ? code : Text(t["provId"]) + std::to_string(100 + i);
            row["cityName"] = "测试城市" + std::to_string(i + 1);
            v["cityData" + std::to_string(i)] = row;
        }
    }
    return v;
}

void serveBankCatalogue(FrontEndServer& server, const BankCatalogue& catalogue) {
    server.script("7012", ReplyWith{[catalogue](const RecordedRequest&, const Json::Value& m) {
                      return bankCatalogueReply(m, catalogue);
                  }});
}

Json::Value accountCheckReply(const Json::Value& m) {
    return echoReply(m, "7000_00", "交易成功");
}

Json::Value bookRecordReply(const Json::Value& m) {
    Json::Value v = echoReply(m, "7001_00", "交易成功");
    // The counter is shared by the whole process, so several servers never hand out the same ID.
    // Only oprType "0" takes a number, starting with 900001.
    static std::atomic<long> next{900001};
    if (Text(m["TransData"]["oprType"]) == "0") v["ID"] = std::to_string(next++);
    return v;
}

}  // namespace sim

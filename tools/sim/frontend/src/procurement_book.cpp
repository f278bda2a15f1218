#include "sim/procurement_book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

std::string Digits(long seed, std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += char('0' + (seed + long(k) * 7) % 10);
    return s;
}

}  // namespace

Json::Value procurementOrder(long i) {
    static const std::size_t kAccountLengths[] = {19, 10, 8};
    const std::size_t accountLength = kAccountLengths[std::size_t(i) % 3];
    char no[32], day[48], time[48], amount[48];
    std::snprintf(no, sizeof no, "BHX%06ld", 100000 + i);
    std::snprintf(day, sizeof day, "2026-%02ld-%02ld", 1 + (i / 28) % 12, 1 + i % 28);
    std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", i % 24, i % 60, (i * 7) % 60);
    std::snprintf(amount, sizeof amount, "%ld.%02ld", 100 + i, i % 100);
    Json::Value o(Json::objectValue);
    o["no"] = no;
    o["setAmount"] = amount;
    o["rate"] = "0.50";
    o["amount"] = amount;
    o["proof"] = "采购商" + std::to_string(i);
    o["status"] = i % 2 ? "1" : "0";
    o["proc_code"] = i % 2 ? "N" : "P";
    o["manage_status"] = "0";
    o["transday"] = day;
    o["transtime"] = time;
    o["invoiceMan"] = "付款人" + std::to_string(i);
    o["payacc"] = Digits(i, accountLength);
    o["paybankid"] = "102100099996";
    o["paybank"] = "工商银行测试支行";
    o["receivename"] = "收款人" + std::to_string(i);
    o["receiveacc"] = Digits(i + 3, accountLength);
    o["receivebankid"] = "105100000017";
    o["receivebank"] = "建设银行测试支行";
    o["Type"] = "C";
    o["username"] = "cashier";
    o["note"] = "备注" + std::to_string(i);
    o["useage"] = "货款";
    o["address"] = "测试路" + std::to_string(i) + "号";
    o["telephone"] = "010-8888" + Digits(i, 4);
    o["manager"] = "联系人" + std::to_string(i);
    o["merch"] = "86" + Digits(i, 13);
    return o;
}

Json::Value procurementPageReply(const Json::Value& m, const ProcurementBook& book) {
    const long page = std::max(1L, std::atol(m["curPage"].asCString()));
    const long size = std::max(1L, std::atol(m["pageSize"].asCString()));
    Json::Value v(Json::objectValue);
    v["code"] = "00";
    v["msg"] = "成功";
    v["Total"] = Json::Int64(book.total);
    Json::Value list(Json::arrayValue);
    for (long i = (page - 1) * size + 1; i <= std::min(book.total, page * size); ++i) list.append(procurementOrder(i));
    v["ThisBankBatchTotal"] = book.zeroBatchTotal ? 0 : Json::Int64(list.size());
    v["orderListData"] = list;
    return v;
}

void serveProcurementBook(FrontEndServer& server, const ProcurementBook& book) {
    server.script("C0004", ReplyWith{[book](const RecordedRequest&, const Json::Value& m) {
                      return procurementPageReply(m, book);
                  }});
}

Json::Value procurementHandlingReply(const Json::Value& m, const ProcurementHandling& h) {
    Json::Value v(Json::objectValue);
    if (!h.status.empty()) v["status"] = h.status;
    if (m["updateType"].asString() == "batch") {
        Json::Value codes(Json::arrayValue);
        for (const Json::Value& e : m["list"]) {
            const std::string no = e["no"].asString();
            if (h.omit.count(no)) continue;
            Json::Value c(Json::objectValue);
            c["no"] = no;
            c["manageStatus"] = "1";
            codes.append(c);
        }
        v["batchCode"] = codes;
    }
    return v;
}

void serveProcurementHandling(FrontEndServer& server, const ProcurementHandling& handling) {
    server.script("C0010", ReplyWith{[handling](const RecordedRequest&, const Json::Value& m) {
                      return procurementHandlingReply(m, handling);
                  }});
}

}  // namespace sim

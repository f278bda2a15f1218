#include "quicktill_kit/order_builder.h"

#include <json/value.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/fen_text.h"
#include "base/gbk_cut.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"

namespace {

// A text into a fixed field: cut between GBK characters, zero-terminated.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    const std::string cut = CutGbkText(text, N - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

template <std::size_t N>
std::string Get(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

std::string Format2(double v) {
    char out[64];
    std::snprintf(out, sizeof out, "%.2f", v);
    return out;
}

}  // namespace

void FillOrderTransData(Json::Value& data, const std::string& merchantNo, const std::string& userId,
                        const std::string& date, const std::string& time) {
    data["CYInstNo"] = "00000000";
    data["CYMerchNo"] = merchantNo;
    data["OrderCreator"] = userId;
    data["OutOrderNo"] = "";
    data["OrderDate"] = date;
    data["OrderTime"] = time;
    data["Currency"] = "156";
    data["OrderType"] = "N";
    data["OrderSrc"] = "C";
    for (const char* empty : {"RecvMan", "RecvManAddr", "RecvManContactWay", "Telephone", "E_mail", "Postcode",
                              "BuyerName", "DetailAddr2", "BuyContactWay", "FixedPhone2", "Email", "Postcode2",
                              "Carriage", "IndentRemark", "InvoiceInfo"})
        data[empty] = "";
}

void FillOrderBlock(const Json::Value& goodsData, int kinds, const std::string& totalFen,
                    const std::string& marketFen, const std::string& appendValue, const std::string& userId,
                    BuiltOrder& out) {
    const std::string kindsText = std::to_string(kinds), numText = goodsData["TotalNum"].asString();
    out.block = OrderInfoBlock{};
    Put(out.block.orderType, "N");
    Put(out.block.orderSrc, "C");
    Put(out.block.goodsKinds, kindsText);
    Put(out.block.totalPrice, totalFen);
    Put(out.block.marketPrice, marketFen);
    Put(out.block.totalNum, numText);
    out.goods.assign(std::size_t(kinds), OrderGoodsRecord{});
    Json::Value posp(Json::objectValue);
    posp["AddonDomain"] = appendValue;
    posp["OrderOperator"] = userId;
    posp["OrderType"] = Get(out.block.orderType);
    posp["OrderSrc"] = Get(out.block.orderSrc);
    posp["GoodsKinds"] = Get(out.block.goodsKinds);
    posp["TotalPrice"] = Get(out.block.totalPrice);
    posp["MarketPrice"] = Get(out.block.marketPrice);
    posp["TotalNum"] = Get(out.block.totalNum);
    for (int n = 1; n <= kinds; ++n) {
        const Json::Value& g = goodsData["Goods" + std::to_string(n)];
        OrderGoodsRecord& rec = out.goods[std::size_t(n - 1)];
        Put(rec.OutGoodsID, g["OutGoodsID"].asString());
        Put(rec.GoodsName, g["GoodsName"].asString());
        Put(rec.Price, g["Price"].asString());
        Put(rec.Num, g["Num"].asString());
        Put(rec.GoodsPrice, g["GoodsPrice"].asString());
        Put(rec.DisCountPrice, g["DisCountPrice"].asString());
        Put(rec.MemberPrice, g["MemberPrice"].asString());
        Put(rec.Remark, g["Remark"].asString());
        Json::Value& p = posp["good" + std::to_string(n)];
        p["OutGoodsID"] = Get(rec.OutGoodsID);
        p["GoodsName"] = Get(rec.GoodsName);
        p["Price"] = Get(rec.Price);
        p["Num"] = Get(rec.Num);
        p["GoodsPrice"] = Get(rec.GoodsPrice);
        p["DisCountPrice"] = Get(rec.DisCountPrice);
        p["MemberPrice"] = Get(rec.MemberPrice);
        p["GoodsNo"] = Get(rec.OutGoodsID);
        p["Remark"] = Get(rec.Remark);
    }
    out.block.goods = kinds ? reinterpret_cast<std::uintptr_t>(out.goods.data()) : 0;
    out.pospJson = WriteJsonCompact(posp);
}

void BuildOrderTexts(const OrderInput& in, BuiltOrder& out) {
    const LocalTime& t = in.now;
    char date[16], time[16], dateTime[32];
    std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", t.year, t.month, t.day);
    std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", t.hour, t.minute, t.second);
    std::snprintf(dateTime, sizeof dateTime, "%s %s", date, time);

    std::string total;
    if (in.cardholderPaysFee) {
        total = Format2(std::atof(in.total.c_str()) + std::atof(in.fee.c_str()));
        WriteLog("持卡人付手续费", total.c_str());
    } else {
        total = in.total;
        WriteLog("商家付手续费", total.c_str());
    }
    out.totalYuan = total;
    const std::string totalFen = AmountToFen12(total);

    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("1001");
    Json::Value& data = root["TransData"];
    FillOrderTransData(data, in.merchantNo, in.userId, date, time);
    data["CYVoidOrder"] = "";
    Json::Value& goodsData = root["GoodsData"];
    long totalNum = 0;
    const int kinds = int(in.rows.size());
    for (int n = 1; n <= kinds; ++n) {
        const OrderRow& r = in.rows[std::size_t(n - 1)];
        Json::Value g(Json::objectValue);
        g["OutGoodsID"] = in.goodsId;
        g["GoodsName"] = in.goodsName;
        g["Price"] = AmountToFen12(r.price);
        g["MemberPrice"] = "";
        g["DisCountPrice"] = "";
        g["Num"] = r.quantity;
        g["GoodsPrice"] = AmountToFen12(r.subtotal);
        g["Remark"] = "";
        goodsData["Goods" + std::to_string(n)] = g;
        totalNum += std::atol(r.quantity.c_str());
    }
    const std::string kindsText = std::to_string(kinds), numText = std::to_string(totalNum);
    goodsData["GoodsKinds"] = kindsText;
    goodsData["TotalNum"] = numText;
    goodsData["TotalPrice"] = totalFen;
    goodsData["MarketPrice"] = "";

    FillOrderBlock(goodsData, kinds, totalFen, totalFen, in.appendValue, in.userId, out);
    root["ThirdData"] = "";
    out.orderJson = WriteJsonCompact(root);
    DebugOutLine(out.orderJson);

    out.scratch.clear();
    for (int n = 1; n <= kinds; ++n) {
        const OrderRow& r = in.rows[std::size_t(n - 1)];
        clientdb::TempGoodsLine line;
        line.OrderNo = "0";
        line.ID = n;
        line.CYMerchNo = in.merchantNo;
        line.GoodsID = in.goodsId;
        line.GoodsName = in.goodsName;
        line.MarketPrice = r.price;
        line.PrePrice = r.price;
        line.Subtotal = r.subtotal;
        line.num = r.quantity;
        out.scratch.push_back(std::move(line));
    }

    out.head = clientdb::OfflineOrderHead{};
    out.head.mid = in.merchantNo;
    out.head.termid = in.terminalNo;
    out.head.TotalNum = numText;
    out.head.amount = total;
    out.head.order_date = dateTime;
    out.head.trans_date = dateTime;
    out.head.GoodsKinds = kindsText;
    out.head.OrderSrc = "C";
    out.head.PayState = "1";
    out.head.CheckState = "0";
}

std::string StoreOrderScratch(const std::string& programDir, BuiltOrder& order) {
    clientdb::CClientDb store;
    if (!store.Open(programDir + "client.db")) return "本地数据库打开失败";
    std::string serial;
    std::string failure;
    // The number first, by itself, so that its own commit decides its sync
    // as for every number (a new run of numbers is durable).
    if (store.NextSerialNo(serial) != 0) failure = "获取流水号失败";
    if (failure.empty()) {
        // One transaction for the scratch rows, so a failure leaves them as
        // they were. Without a sync of its own: only the order's commit reads
        // them, and that commit is durable and makes them durable with it.
        store.SetCommitSync(clientdb::CClientDb::CommitSync::Relaxed);
        StoreBatch batch(store);
        if (store.ClearTempGoods() != 0) failure = "清除临时商品失败";
        for (const auto& line : order.scratch) {
            if (!failure.empty()) break;
            if (store.InsertTempGoods(line) != 0) failure = "保存临时商品失败";
        }
        if (failure.empty() && batch.ok() && batch.Commit() != 0) failure = "保存临时商品失败";
    }
    store.Close();
    if (failure.empty()) order.head.term_seq = serial;
    return failure;
}

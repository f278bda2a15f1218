/*
 * Writes one order in several parallel forms from the same inputs: a nested JSON message, a flat
 * JSON text, a block of fixed-width fields with goods records, rows for the temporary goods table
 * and the text of an order row. BuildOrderWithStore wraps this in a store transaction, which
 * supplies the serial number and receives the goods rows.
 */
#include "expodesk/order_documents.h"

#include <json/value.h>

#include <cstdio>
#include <cstring>

#include "base/fen_text.h"
#include "base/gbk_cut.h"
#include "base/json_text.h"
#include "base/order_row_text.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"

namespace {

// A text of N bytes or more fills the field and leaves no terminating zero, so readers must go by
// the field's size. Shorter texts are padded with zeros.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

std::string Format(const char* format, int a, int b, int c) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Only the flat JSON text goes through this; the nested message keeps its ending as written.
std::string WithoutLineFeed(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

// Touches no store and expects in.serialNo to be set already, as the order row copies it.
OrderDocuments BuildOrderDocuments(const OrderInputs& in) {
    OrderDocuments d;
    const int k = int(in.booths.size());
    // Serves both as the number of kinds and as the total quantity, because every booth is one
    // line with quantity 1.
    const std::string kinds = std::to_string(k);
    const std::string date = Format("%.4d-%.2d-%.2d", in.time.year, in.time.month, in.time.day);
    const std::string clock = Format("%.2d:%.2d:%.2d", in.time.hour, in.time.minute, in.time.second);
    const std::string dateTime = date + " " + clock;
    char sum[64];
    // The price in the documents includes the fee: "100.00" and "0.60" give "100.60" before the
    // conversion.
    std::snprintf(sum, sizeof sum, "%.2f", LeadingDecimal(in.total) + LeadingDecimal(in.fee));
    const std::string totalPrice = AmountToFen12(sum);

    Json::Value message(Json::objectValue);
    message["AppHead"] = FillAppHead("1007");
    Json::Value& trans = message["TransData"];
    trans["CYInstNo"] = "00000000";
    trans["CYMerchNo"] = in.merchNo;
    trans["CYVoidOrder"] = "";
    trans["OrderCreator"] = in.userName;
    trans["OutOrderNo"] = "";
    trans["OrderDate"] = date;
    trans["OrderTime"] = clock;
    trans["Currency"] = "156";
    trans["OrderType"] = "B";
    trans["OrderSrc"] = "C";
    for (const char* blank : {"RecvMan", "RecvManAddr", "RecvManContactWay", "Telephone", "Postcode", "BuyerName",
                              "DetailAddr2", "BuyContactWay", "FixedPhone2", "Email", "Postcode2", "Carriage",
                              "IndentRemark", "InvoiceInfo"})
        trans[blank] = "";

    Json::Value goodsData(Json::objectValue);
    Json::Value posp(Json::objectValue);
    posp["OrderType"] = "B";
    posp["AddonDomain"] = in.appendValue;
    posp["OrderOperator"] = in.userName;
    posp["OrderSrc"] = "C";
    posp["GoodsKinds"] = kinds;
    posp["TotalPrice"] = totalPrice;
    posp["MarketPrice"] = "";
    posp["TotalNum"] = kinds;
    for (int i = 0; i < k; ++i) {
        const SelectedBooth& b = in.booths[std::size_t(i)];
        // Cut once here, so the JSON texts, the record and the store row carry the same number and
        // name.
        const std::string number = CutGbkText(b.number, kBoothNumberBytes);
        const std::string name = CutGbkText(b.name, kBoothNameBytes);
        const std::string fen = AmountToFen12(b.amount);
        std::string id = b.id;
        // A booth without an id takes the one from the first list row with the same number. The
        // comparison uses the uncut number, and without a match the id stays empty.
        if (id.empty())
            for (const auto& row : in.boothList)
                if (row.boothbID == b.number) {
                    id = row.boothID;
                    break;
                }
        Json::Value g(Json::objectValue);
        g["OutGoodsID"] = number;
        g["Id"] = id;
        g["GoodsName"] = name;
        g["Price"] = fen;
        g["MemberPrice"] = "";
        g["DisCountPrice"] = "";
        g["Num"] = "1";
        g["GoodsPrice"] = fen;
        g["Remark"] = "";
        goodsData["Goods" + std::to_string(i + 1)] = g;

        Json::Value pg(Json::objectValue);
        // The flat form leaves out Id and carries GoodsNo instead; its members are named "good1",
        // "good2", against "Goods1", "Goods2" in the nested message.
        for (const char* member :
             {"OutGoodsID", "GoodsName", "Price", "Num", "GoodsPrice", "DisCountPrice", "MemberPrice", "Remark"})
            pg[member] = g[member];
        pg["GoodsNo"] = number;
        posp["good" + std::to_string(i + 1)] = pg;

        OrderGoodsRecord r{};
        Put(r.OutGoodsID, number);
        Put(r.GoodsName, name);
        Put(r.Price, fen);
        Put(r.Num, "1");
        Put(r.GoodsPrice, fen);
        d.goods.push_back(r);

        clientdb::TempGoodsLine line;
        line.OrderNo = "0";
        line.ID = i + 1;
        line.CYMerchNo = in.merchNo;
        line.GoodsID = number;
        line.GoodsName = name;
        // The store row keeps the amount as entered, not the converted form used in the JSON
        // texts.
        line.MarketPrice = line.PrePrice = line.Subtotal = b.amount;
        line.num = "1";
        d.goodsRows.push_back(std::move(line));
    }
    goodsData["GoodsKinds"] = kinds;
    goodsData["TotalNum"] = kinds;
    goodsData["TotalPrice"] = totalPrice;
    goodsData["MarketPrice"] = "";
    message["GoodsData"] = goodsData;
    message["ThirdData"] = "";
    d.message = WriteJsonCompact(message);
    d.pospJson = WithoutLineFeed(WriteJsonCompact(posp));

    Put(d.block.orderType, "B");
    Put(d.block.orderSrc, "C");
    Put(d.block.goodsKinds, kinds);
    Put(d.block.totalPrice, totalPrice);
    Put(d.block.totalNum, kinds);
    // Taken only after the last push_back, since a growing vector moves its records. The address
    // stays good only while d.goods is neither changed nor destroyed, and a copy of the documents
    // would still point at the source's records.
    d.block.goods = d.goods.empty() ? 0 : reinterpret_cast<std::uintptr_t>(d.goods.data());

    clientdb::OfflineOrderHead head;
    head.term_seq = in.serialNo;
    head.mid = in.merchNo;
    head.termid = in.termNo;
    head.TotalNum = "1";
    // The amount without the fee, unlike TotalPrice in the two JSON texts.
    head.amount = in.total;
    head.order_date = dateTime;
    head.trans_date = dateTime;
    head.OrderSrc = "C";
    head.PayState = "1";
    head.CheckState = "0";
    d.orderRow = WriteOrderRowText(head);
    return d;
}

// Gives an empty text on success, otherwise the message to show the user. The inputs are not const
// because the serial number is written into them.
std::string BuildOrderWithStore(const std::string& storePath, OrderInputs& in, OrderDocuments& out) {
    CClientDb db;
    if (!db.Open(storePath)) return "打开数据库失败";
    // One transaction, one file sync: a failed step leaves the store as it was.
    clientdb::StoreBatch unit(db);
    if (!unit.ok()) return "打开数据库失败";
    // Lines left from an earlier order go first, so the table ends up with this order's booths
    // alone.
    if (db.ClearTempGoods() != 0) return "清空临时商品表失败";
    if (db.NextSerialNo(in.serialNo) != 0) return "获取流水号失败";
    // Follows NextSerialNo because the order row contains that number. The output is already
    // filled if an insert then fails, so callers must go by the returned text.
    out = BuildOrderDocuments(in);
    for (const auto& row : out.goodsRows)
        if (db.InsertTempGoods(row) != 0) return "写入临时商品表失败";
    if (unit.Commit() != 0) return "写入临时商品表失败";
    return "";
}

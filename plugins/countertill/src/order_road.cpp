/*
 * Turns the cart into an order in two forms, the JSON request and the goods rows for the local
 * store, then writes those rows, lowers stock and keeps the T0 quota text current.
 * BuildCounterOrder runs first, since WriteCartToTempGoods stores the rows it left in the order's
 * scratch list. The functions that write to the store return an empty string for success and
 * otherwise the message text for the cashier. Their writes are batched, and a failed step returns
 * before the commit.
 */
#include "countertill/order_road.h"

#include <json/value.h>

#include <cstdio>
#include <cstdlib>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/fen_text.h"
#include "base/host_context.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "countertill/cart.h"

namespace {

constexpr int kT0Available = 1, kT0NoticeLength = 3;

// An empty or non-numeric cell counts as 0, as atof reads it, and the amount is brought to the
// cart's format before the conversion.
std::string Fen12(const std::string& yuan) { return AmountToFen12(FormatCartAmount(std::atof(yuan.c_str()))); }

}  // namespace

void BuildCounterOrder(const CartGrid& cart, const CounterOrderInput& in, BuiltOrder& out) {
    const LocalTime& t = in.now;
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", t.year, t.month, t.day);
    std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", t.hour, t.minute, t.second);
    out.totalYuan = FormatCartAmount(std::atof(in.total.c_str()) + std::atof(in.fee.c_str()));
    const std::string totalFen = AmountToFen12(out.totalYuan);

    Json::Value root(Json::objectValue);
    root["AppHead"] = FillAppHead("1001");
    FillOrderTransData(root["TransData"], in.merchantNo, in.userId, date, time);

    Json::Value& goodsData = root["GoodsData"];
    goodsData["TotalPrice"] = totalFen;
    out.scratch.clear();
    long totalNum = 0;
    int kinds = 0;
    // Cart lines start at row 1, and the row number names the JSON member (Goods1, Goods2) as well
    // as the stored row. Two lines with quantities 3 and 2 give GoodsKinds 2 and TotalNum 5.
    for (int row = 1; cart.IsLine(row); ++row) {
        Json::Value g(Json::objectValue);
        g["Price"] = Fen12(cart.Cell(row, "市场价"));
        g["DisCountPrice"] = Fen12(cart.Cell(row, "优惠价格"));
        g["GoodsPrice"] = Fen12(cart.Cell(row, "小计"));
        g["OutGoodsID"] = cart.Cell(row, "商品编号");
        g["GoodsName"] = cart.Cell(row, "商品名称");
        g["Num"] = cart.Cell(row, "-数量+");
        g["MemberPrice"] = "";
        g["Remark"] = "";
        goodsData["Goods" + std::to_string(row)] = g;
        totalNum += std::atol(cart.Cell(row, "-数量+").c_str());
        ++kinds;

        clientdb::TempGoodsLine line;
        // Stands until WriteCartToTempGoods sets a real order number; an order going straight to
        // payment has none yet.
        line.OrderNo = "0";
        line.ID = row;
        line.CYMerchNo = in.merchantNo;
        line.KindsNo = cart.Cell(row, "商品类别");
        line.GoodsID = cart.Cell(row, "商品编号");
        line.GoodsName = cart.Cell(row, "商品名称");
        line.Discount = cart.Cell(row, "折扣(/)");
        line.MarketPrice = cart.Cell(row, "市场价");
        line.MemberPrice = cart.Cell(row, "会员价");
        line.PrePrice = cart.Cell(row, "优惠价格");
        line.VipPrice = cart.Cell(row, "VIP价");
        line.CostPrice = cart.Cell(row, "成本价");
        line.FreightFee = cart.Cell(row, "运费");
        line.Subtotal = cart.Cell(row, "小计");
        line.StoreNum = cart.Cell(row, "库存");
        line.StoreWarn = cart.Cell(row, "库存预警");
        line.BarCode = cart.Cell(row, "条形码");
        line.num = cart.Cell(row, "-数量+");
        out.scratch.push_back(std::move(line));
    }
    goodsData["GoodsKinds"] = std::to_string(kinds);
    goodsData["TotalNum"] = std::to_string(totalNum);
    // The counter cashier leaves the block's market price empty.
    FillOrderBlock(goodsData, kinds, totalFen, "", in.appendValue, in.userId, out);
    root["ThirdData"] = "";
    out.orderJson = WriteJsonCompact(root);
    DebugOutLine(out.orderJson);
}

std::string WriteCartToTempGoods(clientdb::CClientDb& store, const BuiltOrder& order, const std::string& orderNo,
                                std::string& serial) {
    if (!store.IsOpen()) return "本地数据库打开失败";
    clientdb::StoreBatch batch(store);
    if (!batch.ok() || store.ClearTempGoods() != 0) return "清除临时商品失败";
    for (const auto& line : order.scratch) {
        if (store.InsertTempGoods(line) != 0) return "保存临时商品失败";
        if (!orderNo.empty() && store.SetTempGoodsOrderNo(orderNo) != 0) return "保存临时商品失败";
    }
    if (store.MoveTempGoods() != 0) return "保存订单商品失败";
    // The serial is read inside the same batch as the goods; callers use it just when the returned
    // text is empty.
    if (store.NextSerialNo(serial) != 0) return "获取流水号失败";
    if (batch.Commit() != 0) return "保存订单商品失败";
    return {};
}

std::string LowerCartStock(const std::string& programDir, const CartGrid& cart) {
    clientdb::CClientDb store;
    if (!store.Open(programDir + "client.db")) return "本地数据库打开失败";
    clientdb::StoreBatch batch(store);
    if (!batch.ok()) return "更新库存失败";
    for (int row = 1; cart.IsLine(row); ++row) {
        const std::string goods = cart.Cell(row, "商品编号");
        // A row without a goods number is passed over, not treated as a failure.
        if (goods.empty()) continue;
        if (store.LowerGoodsStock(goods, std::atol(cart.Cell(row, "-数量+").c_str())) != 0) return "更新库存失败";
    }
    return batch.Commit() == 0 ? std::string() : "更新库存失败";
}

bool HasPayWay(const HostContext& ctx) {
    for (std::uint8_t present : ctx.m_bPayWay)
        if (present) return true;
    return false;
}

void LowerT0Quota(HostContext& ctx, int payWay, double payable) {
    // Applies to pay ways 0 and 5, with T0 enabled and the notice entry at exactly "000";
    // otherwise the quota text stays as it is.
    if ((payWay != 0 && payWay != 5) || ctx.m_strT0Info[kT0NoticeLength] != "000" || !ctx.m_bT0Enabled) return;
    const double quota = std::atof(ctx.m_strT0Info[kT0Available].c_str());
    // The quota stops at zero: 100.00 less 30.50 leaves 69.50, and less 120.00 leaves "0.00".
    ctx.m_strT0Info[kT0Available] = quota < payable ? "0.00" : FormatCartAmount(quota - payable);
}

std::string WithOrderNoFirst(const std::string& pospJson, const std::string& orderNo) {
    const std::size_t brace = pospJson.find('{');
    if (brace == std::string::npos) return pospJson;
    // Writing the number as a JSON value quotes and escapes it. A newline from the writer is taken
    // off, so that it does not land inside the object.
    std::string quoted = WriteJsonCompact(Json::Value(orderNo));
    while (!quoted.empty() && quoted.back() == '\n') quoted.pop_back();
    // In an empty object the first non-blank after the brace is the closing one, so no comma
    // follows: {} becomes {"OrderNo":"7"}, while {"A":1} becomes {"OrderNo":"7","A":1}.
    const bool empty = pospJson.find_first_not_of(" \t\r\n", brace + 1) == pospJson.find('}', brace);
    return pospJson.substr(0, brace + 1) + "\"OrderNo\":" + quoted + (empty ? "" : ",") + pospJson.substr(brace + 1);
}

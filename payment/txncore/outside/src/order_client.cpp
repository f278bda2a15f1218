#include "outside/order_client.h"

#include "outside/bar_text.h"
#include "sale/card_packet.h"

namespace txncore::outside {

using sale::MemberOrEmpty;

namespace {

std::string Cut(const char* text, std::size_t n) {
    std::size_t len = 0;
    while (len < n && text[len]) ++len;
    return std::string(text, len);
}

Json::Value GoodsObject(const OrderGoodsEntry& g) {
    Json::Value v(Json::objectValue);
    v["OutGoodsID"] = FieldText(g.OutGoodsID);
    v["GoodsName"] = FieldText(g.GoodsName);
    v["Price"] = FieldText(g.Price);
    v["MemberPrice"] = FieldText(g.MemberPrice);
    v["DisCountPrice"] = FieldText(g.DisCountPrice);
    v["Num"] = FieldText(g.Num);
    v["GoodsPrice"] = FieldText(g.GoodsPrice);
    v["Remark"] = FieldText(g.Remark, 14);
    return v;
}

int Fail(SaleContext& ctx, const char* text, int code) {
    ctx.ErrorText = text;
    return code;
}

}  // namespace

int CreateOrderClient(sale::SaleHost& host, SaleContext& ctx, const char* institutionNo, const char* merchantNo,
                      const char* amount, const OnewayOrderInfo* info) {
    host.log("订单生成交换开始", "信息");
    host.preflight();
    if (!institutionNo || !merchantNo || !amount || !info) return -1;
    const int kinds = GoodsKinds(*info);
    if (kinds < 0 || (kinds > 0 && !info->GoodsList)) return -1;

    const std::string serial = host.nextSerialNo();
    const std::string inst = Cut(institutionNo, 8), merch = Cut(merchantNo, 15);
    const std::string outOrder = FieldText(info->OutOrderNo, 16);
    const platform::CalendarTime now = host.localNow();
    const std::string stamp = sale::DataTimeText(now);

    Json::Value req(Json::objectValue);
    req["AppHead"] = sale::AppHead(host, "1001", serial);
    Json::Value td(Json::objectValue);
    td["CYInstNo"] = inst;
    td["CYMerchNo"] = merch;
    td["OrderCreator"] = FieldText(info->OrderCreator);
    td["OutOrderNo"] = outOrder;
    td["OrderDate"] = stamp.substr(0, 10);
    td["OrderTime"] = stamp.substr(11);
    td["Currency"] = "156";
    td["OrderType"] = FieldText(info->OrderType, 1);
    td["OrderSrc"] = FieldText(info->OrderSrc, 1);
    for (const char* empty : {"RecvMan", "RecvManAddr", "RecvManContactWay", "Telephone", "E_mail", "Postcode",
                              "BuyerName", "DetailAddr2", "BuyContactWay", "FixedPhone2", "Email", "Postcode2",
                              "Carriage", "IndentRemark", "InvoiceInfo"})
        td[empty] = "";
    req["TransData"] = td;
    Json::Value gd(Json::objectValue);
    gd["GoodsKinds"] = FieldText(info->goodkindes, 8);
    gd["MarketPrice"] = FieldText(info->TotalPrice);
    gd["TotalNum"] = FieldText(info->TotalNum, 8);
    gd["TotalPrice"] = FieldText(info->TotalPrice, 12);
    for (int i = 0; i < kinds; ++i) gd["Goods" + std::to_string(i + 1)] = GoodsObject(info->GoodsList[i]);
    req["GoodsData"] = gd;
    req["ThirdData"] = "";
    host.log("商户号:" + merch, "信息");
    host.log("订单号:" + outOrder, "信息");
    host.log("总市场价:" + FieldText(info->MarketPrice), "信息");
    host.log("总价:" + FieldText(info->TotalPrice), "信息");

    const std::string url = host.frontEndUrl();
    if (url.empty()) return Fail(ctx, "订单生成,url获取失败", -2);
    host.log("订单生成请求发送开始", "信息");
    std::string reply;
    const int posted = host.post(kOrderPostSeconds, url, sale::WriteJson(req), reply);
    host.log("订单生成请求发送结束", "信息");
    if (posted != sale::kPostOk) return Fail(ctx, "订单生成,前置通讯错误", -2);
    const auto v = sale::ParseJson(reply);
    if (!v || !v->isObject()) return Fail(ctx, "订单生成,前置返回数据格式错误", -3);
    if (MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial) return Fail(ctx, "订单生成,前置返回流水错误 ", -4);
    if (const auto code = sale::Member(*v, "RetCode"); code && *code != "00") {
        ctx.ErrorText = "订单生成,前置返回错误：" + MemberOrEmpty(*v, "RetMessage");
        return -5;
    }
    if (MemberOrEmpty(*v, "CYInstNo") != inst) return Fail(ctx, "订单生成,前置返回机构号错误", -4);
    if (MemberOrEmpty(*v, "CYMerchNo") != merch) return Fail(ctx, "订单生成,前置返回商户号错误", -4);
    if (MemberOrEmpty(*v, "OutOrderNo") != outOrder) return Fail(ctx, "订单生成,前置返回外部订单号错误", -4);
    ctx.printData = MemberOrEmpty(*v, "PrintData");
    host.log("订单生成交换结束", "信息");
    return 1;
}

}  // namespace txncore::outside

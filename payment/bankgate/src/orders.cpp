#include "bankgate/orders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bankgate/frame.h"
#include "bankgate/posting.h"
#include "fixed_text.h"
#include "base/json_text.h"
#include "base/local_time.h"
#include "platform/registry.h"
#include "platform/ui/msgbox.h"
#include "qrpacket/fixed_packet.h"

namespace bankgate {

namespace {

// Field numbers of a goods line.
enum : std::size_t {
    kCount = 0,
    kGoodsId = 1,
    kGoodsName = 2,
    kQuantity = 4,
    kUnitPrice = 5,
    kMemberPrice = 6,
    kSubtotal = 9,
    kSaleState = 12
};

constexpr int kTimeoutSeconds = 30;

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    PutFixed(field, text);
}

std::string Piece17(const std::string& printData) {
    std::vector<std::string> pieces;
    SplitText(printData, pieces, '|');
    return pieces.size() >= 18 ? pieces[17] : std::string();
}

void TakeOrderReply(const Json::Value& root, std::string& orderNo, std::string& addon) {
    orderNo = JsonMemberText(root, "CYOrderNo");
    WriteDailyLog(orderNo, ",订单号为:");
    addon = Piece17(JsonMemberText(root, "PrintData"));
    WriteDailyLog(addon, "附加域：");
}

void Box(const char* text) {
    (void)platform::ui::MessageBox(0, text, "bankgate", platform::ui::MB_OK);
}

}  // namespace

std::string SigningText() {
    platform::reg::Key key;
    std::string text;
    if (key.Open(platform::reg::Root::ClassesRoot, "briskoclient") == platform::reg::kSuccess)
        (void)key.QueryString("QrSignText", text);
    return text.empty() ? "000" : text;
}

std::string AmountToCents12(const std::string& yuan) {
    std::string digits = yuan;
    const std::size_t point = yuan.find('.');
    if (point != std::string::npos) digits = yuan.substr(0, point) + yuan.substr(point + 1, 2);
    if (digits.size() > 12) digits.resize(12);
    return std::string(12 - digits.size(), '0') + digits;
}

void BuildGoodsLine(GoodsLine& line, const std::string& goodsId, const std::string& goodsName, double yuan) {
    WriteDailyLog(goodsId, "strGoodsID:");
    WriteDailyLog(line[kGoodsId], "stGoodsStruct.GoodsNumber");
    if (!goodsId.empty()) {
        line[kGoodsId] = goodsId;
        line[kGoodsName] = goodsName;
        WriteDailyLog(line[kGoodsId], "stGoodsStruct.GoodsNumber");
    }
    if (yuan > 0.001) {
        char price[64];
        std::snprintf(price, sizeof price, "%.2f", yuan);
        line[kGoodsName].clear();
        line[kUnitPrice] = price;
        line[kCount] = "1";
        line[kQuantity] = "1";
        line[kSaleState] = "待售";
        line[kSubtotal] = line[kUnitPrice];
    }
}

int BuildOrderRequest(const std::vector<GoodsLine>& goods, const HostContext& sale, const std::string& orderType,
                      std::string& request, std::string& thirdData, OutFastOrderInfo& info) {
    if (goods.empty()) {
        WriteDailyLog("商品列表没有数据", "创建json失败");
        return -1;
    }
    const LocalTime t = NowLocal();
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", t.year, t.month, t.day);
    std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", t.hour, t.minute, t.second);

    Json::Value root(Json::objectValue);
    MakeAppHead("1001", root["AppHead"]);
    Json::Value& head = root["TransData"];
    head["CYInstNo"] = "00000000";
    head["CYMerchNo"] = sale.m_strMerchNo;
    head["CYVoidOrder"] = "null";
    head["OrderCreator"] = sale.m_strUserId;
    head["OutOrderNo"] = "";
    head["OrderDate"] = date;
    head["OrderTime"] = time;
    head["Currency"] = "156";
    head["OrderType"] = orderType;
    head["OrderSrc"] = "C";
    for (const char* name : {"RecvMan", "RecvManAddr", "RecvManContactWay", "Telephone", "E_mail", "Postcode",
                             "BuyerName", "DetailAddr2", "BuyContactWay", "FixedPhone2", "Email", "Postcode2",
                             "Carriage", "IndentRemark", "InvoiceInfo"})
        head[name] = "null";

    const GoodsLine& first = goods.front();
    Json::Value& data = root["GoodsData"];
    Json::Value& g1 = data["Goods1"];
    g1["OutGoodsID"] = first[kGoodsId];
    g1["GoodsName"] = first[kGoodsName];
    g1["Price"] = AmountToCents12(first[kUnitPrice]);
    g1["DisCountPrice"] = AmountToCents12(first[kUnitPrice]);
    g1["MemberPrice"] = AmountToCents12(first[kMemberPrice]);
    g1["Num"] = first[kQuantity];
    g1["GoodsPrice"] = AmountToCents12(first[kSubtotal]);
    g1["Remark"] = "null";
    const double subtotal = first[kSubtotal].empty() ? 0.0 : std::atof(first[kSubtotal].c_str());
    char line[256];
    std::snprintf(line, sizeof line, "iter->Subtotal:%f,%s,%f", subtotal, first[kSubtotal].c_str(), subtotal);
    WriteDailyLog(line, "提示");
    const std::string kinds = std::to_string(goods.size());
    const std::string totalNum = std::to_string(std::atoi(first[kQuantity].c_str()));

    // Who pays the fee changes only the log line: no fee amount reaches this
    // library, so the total is the subtotal either way.
    char total[64];
    std::snprintf(total, sizeof total, "%.2f", subtotal);
    std::snprintf(line, sizeof line,
                  sale.m_strMerIsMerchFee != "0" ? "商家付手续费,实付总金额:%s" : "持卡人付手续费,实付总金额：%s",
                  total);
    WriteDailyLog(line, "提示");
    const std::string totalFen = AmountToCents12(total);
    std::snprintf(line, sizeof line, "cTemp1:%s,cAllMoney:%s", total, totalFen.c_str());
    WriteDailyLog(line, "提示");
    data["GoodsKinds"] = kinds;
    data["TotalNum"] = totalNum;
    data["TotalPrice"] = totalFen;
    data["MarketPrice"] = AmountToCents12(first[kUnitPrice]);
    root["ThirdData"] = "";

    Put(info.OrderType, "N");
    Put(info.OrderSrc, "C");
    Put(info.GoodsKinds, kinds);
    Put(info.TotalPrice, totalFen);
    Put(info.MarketPrice, totalFen);
    Put(info.TotalNum, totalNum);
    char summary[512];
    std::snprintf(summary, sizeof summary,
                  "OutFastOrderInfo.OrderSrc:%s,OrderType:%s,GoodsKinds:%s,TotalPrice:%s,MarketPrice:%s,TotalNum:%s",
                  info.OrderSrc, info.OrderType, info.GoodsKinds, info.TotalPrice, info.MarketPrice, info.TotalNum);
    WriteDailyLog(summary, "提示");

    info.goods.reset(new (std::nothrow) OrderGoodsEntry[goods.size()]());
    if (!info.goods) {
        WriteDailyLog("商品内存申请失败", "提示");
        return -2;
    }
    Json::Value third(Json::objectValue);
    third["AddonDomain"] = App().addonDomain;
    third["OrderOperator"] = sale.m_strUserId;
    third["OrderType"] = info.OrderType;
    third["OrderSrc"] = info.OrderSrc;
    third["GoodsKinds"] = info.GoodsKinds;
    third["TotalPrice"] = info.TotalPrice;
    third["MarketPrice"] = info.MarketPrice;
    third["TotalNum"] = info.TotalNum;
    for (std::size_t i = 1; i <= goods.size(); ++i) {
        // Only the first line has a description in the message; further lines
        // keep empty entries.
        const Json::Value& src = data["Goods" + std::to_string(i)];
        OrderGoodsEntry& e = info.goods[i - 1];
        Put(e.OutGoodsID, JsonMemberText(src, "OutGoodsID"));
        Put(e.GoodsName, JsonMemberText(src, "GoodsName"));
        Put(e.Price, JsonMemberText(src, "Price"));
        Put(e.Num, JsonMemberText(src, "Num"));
        Put(e.GoodsPrice, JsonMemberText(src, "GoodsPrice"));
        Put(e.DisCountPrice, JsonMemberText(src, "DisCountPrice"));
        Put(e.MemberPrice, JsonMemberText(src, "MemberPrice"));
        Put(e.Remark, JsonMemberText(src, "Remark"));
        Json::Value& g = third["good" + std::to_string(i)];
        g["OutGoodsID"] = e.OutGoodsID;
        g["GoodsName"] = e.GoodsName;
        g["Price"] = e.Price;
        g["Num"] = e.Num;
        g["GoodsPrice"] = e.GoodsPrice;
        g["DisCountPrice"] = e.DisCountPrice;
        g["MemberPrice"] = e.MemberPrice;
        g["Remark"] = e.Remark;
        g["GoodsNo"] = info.goods[0].OutGoodsID;
    }
    thirdData = WriteJsonCompact(third);
    if (!thirdData.empty() && thirdData.back() == '\n') thirdData.pop_back();
    WriteDailyLog(thirdData, "ThirdData");
    request = WriteJsonCompact(root);
    WriteDailyLog(request, "1001");
    return 0;
}

std::string BuildSaleAddonDomain() {
    const std::string parts = "N+1+消费+" + CurrentSale().m_strMerchNo + "+##";
    const std::string signedText = parts + SigningText();
    char digest[33] = {};
    Md5HexOfBytes(signedText.data(), signedText.size(), digest);
    return parts + digest;
}

int DownLoadShangpin(std::string& goodsName, const HostContext& sale, std::string& goodsId) {
    WriteDailyLog("begin", "DownLoadShangpin");
    Json::Value root(Json::objectValue);
    Json::Value& head = root["AppHead"];
    head["TransType"] = "0001";
    head["SerialNo"] = "";
    head["DataTime"] = "";
    head["HardVer"] = "V1.0.0";
    head["SoftVer"] = sale.m_strSoftVer;
    Json::Value& trans = root["TransData"];
    trans["CYInstNo"] = sale.m_strInstNo;
    trans["CYMerchNo"] = sale.m_strMerchNo;
    trans["CYClientID"] = sale.m_strClientId;
    Json::Value& data = root["GoodsData"];
    data["CYMerchID"] = "000000000000000";
    data["KindsNo"] = "";
    data["HasDownloadNum"] = "0";
    data["MaxOneBatch"] = "10";
    data["TotalNum"] = "0";
    data["Type"] = "0";
    const std::string request = WriteJsonCompact(root);
    WriteDailyLog(sale.m_strDownUrl, "0001发送地址:");
    WriteDailyLog(request, "0001发送");
    std::string reply;
    char error[1024] = {};
    const int rc = PostJson(sale.m_strDownUrl, request, reply, kTimeoutSeconds, error);
    WriteDailyLog(reply, "0001返回");
    if (rc != 0 || reply.empty()) {
        Box("连接失败,请检查本地网络或者稍候再试!");
        WriteDailyLog("0001部分商品下载失败,原因为:网络故障", "商品下载交易");
        return -1;
    }
    Json::Value answer;
    if (!ParseJsonText(AnswerOf(reply, request), answer) || !answer.isObject()) {
        Box("解包错误!");
        WriteDailyLog("0001部分商品下载失败,原因为:前置返回报文有误", "商品下载交易");
        return -2;
    }
    if (JsonMemberText(answer, "RetCode").rfind("00", 0) != 0) {
        WriteDailyLog("0001部分商品下载失败,原因为:" + JsonMemberText(answer, "RetMessage"), "商品下载交易");
        return -3;
    }
    WriteDailyLog("下载完20条", "商品下载");
    goodsName.clear();
    goodsId.clear();
    WriteDailyLog("获取商品信息", "商品下载");
    const Json::Value& item = answer["GoodsList0"];
    if (item.isObject()) {
        goodsId = JsonMemberText(item, "GoodsID");
        goodsName = JsonMemberText(item, "GoodsName");
    }
    return 0;
}

int CreateQrOrder(const std::string& amountFen, std::string& orderNo, std::string& addon) {
    const double yuan = std::atof(amountFen.c_str()) / 100.0;
    HostContext& sale = CurrentSale();
    std::string goodsId, goodsName;
    if (DownLoadShangpin(goodsName, sale, goodsId) != 0) {
        WriteDailyLog("获取商品信息失败", "生成订单");
        return -1;
    }
    std::vector<GoodsLine> goods(1);
    BuildGoodsLine(goods[0], goodsId, goodsName, yuan);
    std::string request, third;
    OutFastOrderInfo info{};
    (void)BuildOrderRequest(goods, sale, "N", request, third, info);
    WriteDailyLog(sale.m_strUrl, "发送地址: ");
    WriteDailyLog(request, "1001上送报文");
    std::string reply;
    char error[1024] = {};
    (void)PostJson(sale.m_strUrl, request, reply, kTimeoutSeconds, error);
    const std::string answerText = AnswerOf(reply, request);
    if (answerText.empty()) {
        WriteDailyLog("1001生成订单失败,原因为:网络故障", "生成订单");
        return -2;
    }
    WriteDailyLog(answerText, "1001返回报文");
    Json::Value answer;
    if (!ParseJsonText(answerText, answer) || !answer.isObject()) {
        WriteDailyLog("1001生成订单,失败,原因为:前置返回报文有误,解包失败", "生成订单");
        return -3;
    }
    if (JsonMemberText(answer, "RetCode") == "00") {
        TakeOrderReply(answer, orderNo, addon);
        return 0;
    }
    std::string why = JsonMemberText(answer, "RetMessage");
    if (why.size() > 1024) why.resize(1024);
    WriteDailyLog("1001生成订单失败,原因为:" + why, "生成订单");
    return -4;
}

int ReadOrderReply(const char* reply, std::string& orderNo, std::string& addon) {
    if (!reply || !*reply) {
        WriteDailyLog("解析失败，传入的json有误", "解析json");
        return -1;
    }
    Json::Value root;
    if (!ParseJsonText(reply, root) || !root.isObject()) {
        WriteDailyLog("解包失败", "解析json");
        return -3;
    }
    if (JsonMemberText(root, "RetCode") == "00") TakeOrderReply(root, orderNo, addon);
    return 0;
}

}  // namespace bankgate

#include "outside/bar_text.h"

#include <cstring>

namespace txncore::outside {

BarParse ParseBarFields(const char* text, const std::vector<BarField>& fields) {
    if (fields.empty()) return BarParse::Ok;
    if (!text) return BarParse::TooFewFields;
    std::size_t last = 0, taken = 0;
    for (std::size_t i = 1; text[i - 1] != '\0' && text[i] != '\0'; ++i) {
        if (text[i] != '|') continue;
        if (taken < fields.size()) {
            const BarField& f = fields[taken];
            const std::size_t n = i - last - 1;
            // A field wider than its destination would run into the next one.
            if (n > f.width) return BarParse::FieldTooLong;
            std::memset(f.at, 0, f.width);
            std::memcpy(f.at, text + last + 1, n);
        }
        ++taken;
        last = i;
        if (taken >= fields.size()) return BarParse::Ok;
    }
    return BarParse::TooFewFields;
}

BarParse ParseOrderText(const char* text, OnewayOrderInfo& o) {
    return ParseBarFields(text, {{o.OrderCreator, sizeof o.OrderCreator},
                                 {o.OutOrderNo, sizeof o.OutOrderNo},
                                 {o.OrderType, sizeof o.OrderType},
                                 {o.OrderSrc, sizeof o.OrderSrc},
                                 {o.goodkindes, sizeof o.goodkindes},
                                 {o.TotalPrice, sizeof o.TotalPrice},
                                 {o.MarketPrice, sizeof o.MarketPrice},
                                 {o.TotalNum, sizeof o.TotalNum}});
}

int GoodsKinds(const OnewayOrderInfo& info) {
    const std::string t = FieldText(info.goodkindes);
    if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int n = std::stoi(t);
    return n <= kMaxGoodsKinds ? n : -1;
}

BarParse ParseGoodsText(const char* text, OrderGoodsEntry* goods, int count) {
    std::vector<BarField> fields;
    for (int i = 0; i < count; ++i) {
        OrderGoodsEntry& g = goods[i];
        for (BarField f : {BarField{g.OutGoodsID, sizeof g.OutGoodsID}, BarField{g.GoodsName, sizeof g.GoodsName},
                           BarField{g.Price, sizeof g.Price}, BarField{g.Num, sizeof g.Num},
                           BarField{g.GoodsPrice, sizeof g.GoodsPrice},
                           BarField{g.DisCountPrice, sizeof g.DisCountPrice},
                           BarField{g.MemberPrice, sizeof g.MemberPrice}, BarField{g.Remark, sizeof g.Remark}})
            fields.push_back(f);
    }
    return ParseBarFields(text, fields);
}

namespace {

std::vector<BarField> PayBckFields(PayBckInfo& b) {
    return {{b.OrderNo, sizeof b.OrderNo},         {b.Reserved1, sizeof b.Reserved1},
            {b.Reserved2, sizeof b.Reserved2},     {b.Reserved3, sizeof b.Reserved3},
            {b.Reserved4, sizeof b.Reserved4},     {b.Reserved5, sizeof b.Reserved5},
            {b.RespCode, sizeof b.RespCode},       {b.RefNo, sizeof b.RefNo},
            {b.Reserved6, sizeof b.Reserved6},     {b.CupMerchNo, sizeof b.CupMerchNo},
            {b.CupTermNo, sizeof b.CupTermNo},     {b.IssueBank, sizeof b.IssueBank},
            {b.AcquireBank, sizeof b.AcquireBank}, {b.Reserved7, sizeof b.Reserved7},
            {b.BatchNo, sizeof b.BatchNo},         {b.VoucherNo, sizeof b.VoucherNo},
            {b.Amount, sizeof b.Amount}};
}

}  // namespace

BarParse ParsePayBckText(const char* text, PayBckInfo& info) {
    return ParseBarFields(text, PayBckFields(info));
}

std::string PayBckText(const PayBckInfo& info) {
    PayBckInfo copy = info;
    std::string out = "|";
    for (const BarField& f : PayBckFields(copy)) {
        std::size_t n = 0;
        while (n < f.width && f.at[n]) ++n;
        out.append(f.at, n);
        out += '|';
    }
    return out;
}

}  // namespace txncore::outside

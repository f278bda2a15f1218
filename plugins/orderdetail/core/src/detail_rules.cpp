/*
 * Turns stored order texts and the caller's parameters into what the order detail window shows and
 * sends. ParamList keeps the parameters, and the free functions choose tabs, clean the base
 * information, fill goods cells and build the payment text and the voucher address. Those
 * functions hold no state, and input they do not know mostly yields an empty text or -1 instead of
 * an error.
 */
#include "orderdetail/detail_rules.h"

#include <cstdio>
#include <cstdlib>

#include "base/url_opener.h"

namespace orderdetail {

// Only the first pair of that name is changed. After Set(A, 1), Append(A, 2) and Set(A, 3), First
// gives 3 and Last still gives 2.
void ParamList::Set(const std::string& name, const std::string& value) {
    for (auto& p : pairs_)
        if (p.first == name) {
            p.second = value;
            return;
        }
    pairs_.emplace_back(name, value);
}

void ParamList::Append(const std::string& name, const std::string& value) {
    pairs_.emplace_back(name, value);
}

// An absent name and a name held with an empty value give the same result.
std::string ParamList::First(const std::string& name) const {
    for (const auto& p : pairs_)
        if (p.first == name) return p.second;
    return {};
}

std::string ParamList::Last(const std::string& name) const {
    for (auto p = pairs_.rbegin(); p != pairs_.rend(); ++p)
        if (p->first == name) return p->second;
    return {};
}

// The whole text must match, so "2", "01" and an empty text all give -1.
int TabForFlags(const std::string& flags) {
    if (flags == "0") return 0;
    if (flags == "1") return 1;
    if (flags == "3") return 3;
    return -1;
}

std::string VoucherTabTitle(int kind) {
    if (kind == 0) return {};
    return kind == 1 ? "电子签购单" : "消费撤销签购单";
}

namespace {
// The word is looked for anywhere and case-sensitively: "null" and "abc null" become empty, "NULL"
// stays.
std::string Shown(const std::string& s) {
    return s.find("null") == std::string::npos ? s : std::string();
}
}  // namespace

BaseInfo BaseInfoOf(const clientdb::OrderSummary& s) {
    BaseInfo b;
    b.orderNo = Shown(s.OrderNo);
    b.type = Shown(s.OrderType);
    b.date = Shown(s.order_date);
    b.audit = Shown(s.CheckState);
    b.buyer = Shown(s.BuyerName);
    b.email = Shown(s.E_mail);
    b.transAdd = Shown(s.TransAdd);
    b.amount = Shown(s.amount);
    b.payWay = Shown(s.PayWay);
    b.payTime = Shown(s.trans_date);
    // A payment time that does not begin with a digit is shown as blank.
    if (b.payTime.empty() || b.payTime[0] < '0' || b.payTime[0] > '9') b.payTime.clear();
    b.payState = Shown(s.PayState);
    b.contact = Shown(s.BuyContactWay);
    b.showVoided = b.type == "消费撤销";
    // OrderCal is taken over only for a void; for other types `voided` stays empty.
    if (b.showVoided) b.voided = Shown(s.OrderCal);
    return b;
}

// Cells are chosen by header text, not by column number, so the texts here must equal those in
// kGoodsHeaders exactly. An unknown header gives an empty cell.
std::string GoodsCell(const clientdb::OrderLineRecord& line, int position, const std::string& header) {
    if (header == "序号") return std::to_string(position);
    if (header == "商品编号") return line.GoodsID;
    if (header == "商品名称") return line.GoodsName;
    if (header == "-数量+") return line.num;
    if (header == "市场价") return line.MarketPrice;
    if (header == "会员价") return line.MemberPrice;
    if (header == "优惠价格") return line.PrePrice.empty() ? line.MarketPrice : line.PrePrice;
    if (header == "折扣(/)") return line.Discount;
    if (header == "小计") return line.Subtotal;
    return {};
}

// With amount "90" and a subtotal sum of 100 the text is "-10.00&100.00&90". The amount is
// appended outside the buffer and is not reformatted.
std::string PayRequestText(const std::string& amount, double subtotalSum) {
    char text[128];
    std::snprintf(text, sizeof text, "%.2f&%.2f&", std::atof(amount.c_str()) - subtotalSum, subtotalSum);
    return text + amount;
}

// rfind with position 0 is a prefix test. The page name follows the address directly, so the
// address has to bring its own final slash.
std::string VoucherPageAddress(const std::string& webAddress, const std::string& orderNo) {
    if (webAddress.rfind("http://", 0) != 0 && webAddress.rfind("https://", 0) != 0) return {};
    return webAddress + "PCqgdview.jsp?no=" + PercentEncode(orderNo);
}

}  // namespace orderdetail

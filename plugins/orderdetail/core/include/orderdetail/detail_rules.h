#pragma once

#include <string>
#include <utility>
#include <vector>

#include "clientdb/records.h"

namespace orderdetail {

// The viewer's parameters in the order they came. A caller's pair of a name
// already held replaces its value; the start-up's own pairs are appended
// beside the caller's, so a name may stand twice and each reader takes the
// first or the last.
class ParamList {
public:
    void Set(const std::string& name, const std::string& value);
    void Append(const std::string& name, const std::string& value);
    std::string First(const std::string& name) const;
    std::string Last(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// The tab "FLAGS" selects at start: 0 base information, 1 goods, 3 tracking;
// -1 for any other text (the first tab stays).
int TabForFlags(const std::string& flags);
// The fifth tab's title for a voucher kind; empty for kind 0 (no tab).
std::string VoucherTabTitle(int kind);

// The base information page's texts.
struct BaseInfo {
    std::string orderNo, type, date, audit, buyer, email, transAdd, amount, payWay, payTime, payState, contact;
    bool showVoided = false;
    std::string voided;  // the number of the order a void voided
};
BaseInfo BaseInfoOf(const clientdb::OrderSummary& s);

// A goods line's cell under a header of the goods grid.
std::string GoodsCell(const clientdb::OrderLineRecord& line, int position, const std::string& header);
inline constexpr const char* kGoodsHeaders[] = {"序号", "商品编号", "商品名称", "-数量+", "市场价",
                                                 "会员价", "优惠价格", "折扣(/)", "小计"};
inline constexpr int kGoodsTwips[] = {480, 1995, 2055, 810, 1110, 1110, 1110, 960, 1305};

// The text of the payment request: d&s&a with a the order amount as stored,
// s the lines' subtotal sum and d = a - s, both "%.2f".
std::string PayRequestText(const std::string& amount, double subtotalSum);

// The voucher page "%sPCqgdview.jsp?no=%s" of the web address; only an http
// or https address, the number percent-encoded; empty otherwise.
std::string VoucherPageAddress(const std::string& webAddress, const std::string& orderNo);

}  // namespace orderdetail

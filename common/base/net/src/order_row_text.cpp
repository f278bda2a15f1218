#include "base/order_row_text.h"

#include <array>
#include <iterator>

#include "base/json_text.h"
#include "base/plugin_abi.h"

namespace {

using Head = clientdb::OfflineOrderHead;
// The record's members in the order of kOrderRowMembers.
constexpr std::array<std::string Head::*, 14> kColumns{
    &Head::OutOrderNo, &Head::term_seq,   &Head::mid,        &Head::termid,   &Head::TotalNum,
    &Head::amount,     &Head::SaveCash,   &Head::AllDiscount, &Head::order_date, &Head::trans_date,
    &Head::GoodsKinds, &Head::OrderSrc,   &Head::PayState,   &Head::CheckState};
static_assert(std::size(kOrderRowMembers) == kColumns.size(), "one record member per boundary name");

}  // namespace

std::string WriteOrderRowText(const Head& row) {
    Json::Value v(Json::objectValue);
    for (std::size_t i = 0; i < kColumns.size(); ++i) v[kOrderRowMembers[i]] = row.*kColumns[i];
    std::string text = WriteJsonCompact(v);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool ReadOrderRowText(const std::string& text, Head& row) {
    Json::Value v;
    if (!ParseJsonText(text, v) || !v.isObject()) return false;
    Head out;
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const Json::Value& m = v[kOrderRowMembers[i]];
        if (m.isNull()) continue;
        if (!m.isString()) return false;
        out.*kColumns[i] = m.asString();
    }
    row = std::move(out);
    return true;
}

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "terminal/voucher.h"

namespace brisko {

namespace {

// The four columns: Print2, TemplateFirst, TemplateSecond, Eprint3.
using Columns = std::array<bool, 4>;
constexpr Columns kAll{true, true, true, true};
constexpr Columns kNotSecond{true, true, false, true};
constexpr Columns kNotPrint2{false, true, true, true};
constexpr Columns kFirstAndEprint3{false, true, false, true};
constexpr Columns kEprint3{false, false, false, true};

enum class Value : std::uint8_t {
    TerminalId, TradeTime, CardNo, StoredValueNo, CardOwner, ReferNo, AuthNo, VoidAuthNo, EBalance, JfBalance,
    TyjfBalance, Amount, Balance, OrderId, VoidOrderId, YlTerm, YlMid, Batch, Authorization, Issuer, Acquirer,
    Expired, NowTime
};

struct Placeholder {
    const char* name;
    Value value;
    Columns known;
};

constexpr Placeholder kPlaceholders[] = {
    {"%terminalid%", Value::TerminalId, kAll},         {"%tradetime%", Value::TradeTime, kAll},
    {"%cardno%", Value::CardNo, kAll},                 {"%storedvalueno%", Value::StoredValueNo, kAll},
    {"%cardowner%", Value::CardOwner, kNotSecond},     {"%referno%", Value::ReferNo, kAll},
    {"%authno%", Value::AuthNo, kAll},                 {"%voidauthno%", Value::VoidAuthNo, kNotPrint2},
    {"%ebalance%", Value::EBalance, kAll},             {"%jfbalance%", Value::JfBalance, kAll},
    {"%tyjfbalance%", Value::TyjfBalance, kAll},       {"%amount%", Value::Amount, kAll},
    {"%balance%", Value::Balance, kNotSecond},         {"%orderid%", Value::OrderId, kAll},
    {"%voidorderid%", Value::VoidOrderId, kNotPrint2}, {"%ylterm%", Value::YlTerm, kNotPrint2},
    {"%ylmid%", Value::YlMid, kNotPrint2},             {"%batch%", Value::Batch, kFirstAndEprint3},
    {"%authorization%", Value::Authorization, kEprint3}, {"%issuer%", Value::Issuer, kEprint3},
    {"%acquirer%", Value::Acquirer, kEprint3},         {"%expired%", Value::Expired, kEprint3},
    {"%nowtime%", Value::NowTime, kAll},
};

// The name may run to the 64th character after its opening '%'.
constexpr std::size_t kNameWindow = 64;

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

std::string tradeTimeText(const char* t) {
    // YYMMDDhhmmss as 20YY/MM/DD hh:mm:ss; a shorter text leaves its fields empty.
    const std::string s = text(t);
    const auto at = [&](std::size_t i) { return i + 2 <= s.size() ? s.substr(i, 2) : std::string(); };
    return "20" + at(0) + "/" + at(2) + "/" + at(4) + " " + at(6) + ":" + at(8) + ":" + at(10);
}

std::string amountText(std::int64_t fen) {
    char b[40];
    const std::uint64_t a = fen < 0 ? 0 - static_cast<std::uint64_t>(fen) : static_cast<std::uint64_t>(fen);
    std::snprintf(b, sizeof b, "%s%llu.%02llu", fen < 0 ? "-" : "", static_cast<unsigned long long>(a / 100),
                  static_cast<unsigned long long>(a % 100));
    return b;
}

std::string nowText(const char* given) {
    if (given) return given;
    const platform::CalendarTime c = platform::LocalTimeNow();
    char b[64];
    std::snprintf(b, sizeof b, "%d年%d月%d日 %d:%d:%d", c.year, c.month, c.day, c.hour, c.minute, c.second);
    return b;
}

std::string valueOf(Value id, const TemplateValues& v) {
    static const VoucherFields kNone;
    const VoucherFields& f = v.voucher ? *v.voucher : kNone;
    switch (id) {
        case Value::TerminalId: return v.terminalNo.empty() ? "00000000" : v.terminalNo;
        case Value::TradeTime: return tradeTimeText(v.tradeTime);
        case Value::CardNo: return text(v.cardNo);
        case Value::StoredValueNo: return f.PrepaidCardNoText;
        case Value::CardOwner: return v.cardOwner;
        case Value::ReferNo: return text(v.referNo);
        case Value::AuthNo: return text(v.authNo);
        case Value::VoidAuthNo: return f.VoidAuthNo;
        case Value::EBalance: return f.BalanceText;
        case Value::JfBalance: return f.PointsText;
        case Value::TyjfBalance: return f.MakerPointsText;
        case Value::Amount: return amountText(v.amount);
        case Value::Balance: return text(v.balance);
        case Value::OrderId: return text(v.orderNo);
        case Value::VoidOrderId: return f.VoidOrderId;
        case Value::YlTerm: return f.ReplyUnionPayTerminalNo;
        case Value::YlMid: return f.ReplyUnionPayMerchantNo;
        case Value::Batch: return v.batchNo;
        case Value::Authorization: return f.ReplyAuthCode;
        case Value::Issuer: return f.IssuerName;
        case Value::Acquirer: return f.AcquirerName;
        case Value::Expired: return f.ReplyExpiry;
        case Value::NowTime: return nowText(v.nowTime);
    }
    return {};
}

}  // namespace

std::string FillTemplate(const std::string& templ, TemplateForm form, const TemplateValues& v, std::size_t limit) {
    const std::size_t column = static_cast<std::size_t>(form);
    std::string out;
    out.reserve(std::min(templ.size() + 256, limit));
    std::size_t i = 0;
    while (i < templ.size()) {
        const char c = templ[i];
        if (c == '\\' && i + 1 < templ.size() && templ[i + 1] == 'n') {
            out += '\n';
            i += 2;
            continue;
        }
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t close = templ.find('%', i + 1);
        if (close == std::string::npos || close - i > kNameWindow) {
            i += kNameWindow;  // the '%' and the 63 characters after it
            continue;
        }
        if (close == i + 1) {
            out += '%';
            i = close;  // the second '%' opens the next name
            continue;
        }
        // Values are copied in; nothing of the page's text is ever used as a format.
        const std::string name = templ.substr(i, close - i + 1);
        for (const Placeholder& p : kPlaceholders) {
            if (name != p.name || !p.known[column]) continue;
            const std::string value = valueOf(p.value, v);
            if (out.size() + value.size() < limit) out += value;
            break;
        }
        i = close + 1;
    }
    return out;
}

void MaskVoucherCardNo(char* cardNo) {
    if (!cardNo) return;
    const long len = static_cast<long>(std::strlen(cardNo));
    long p = len - 4;
    for (long k = 0; k <= len - 5; ++k) {
        if (cardNo[k] != ' ') {
            p = k;
            break;
        }
    }
    for (long k = p + 6; k <= len - 5; ++k) cardNo[k] = '*';
}

}  // namespace brisko

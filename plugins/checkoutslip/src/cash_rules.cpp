/*
 * Holds the rules of a cash payment apart from any window: cleaning the typed amount, working out
 * the change, deciding whether the payment may go ahead and building the notice. The functions
 * keep no state, and amounts are doubles in yuan, so comparisons allow for a tiny rounding error.
 */
#include "checkoutslip/cash_rules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

// Makes one correction per call and asks for the result to be filtered again, so the caller
// repeats until nothing is left to rewrite. "1.2.3" comes back as "1.23".
ReceivedFilter FilterReceived(const std::string& text, double amountDue) {
    using A = ReceivedFilter::Action;
    if (text.empty()) return {A::Clear, {}, {}};
    const auto first = text.find('.');
    if (first != std::string::npos) {
        const auto second = text.find('.', first + 1);
        if (second != std::string::npos) {
            std::string t = text;
            t.erase(second, 1);
            return {A::Rewrite, t, {}};
        }
    }
    // "005" becomes "5" and "00.5" becomes ".5"; "00" alone may stay.
    if (text.size() > 2 && text.compare(0, 2, "00") == 0) return {A::Rewrite, text.substr(2), {}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c) && c != '.') {
            std::string t = text;
            // A double-byte character goes whole.
            t.erase(i, c >= 0x81 && i + 1 < text.size() ? 2 : 1);
            return {A::Rewrite, t, {}};
        }
    }
    const double value = std::atof(text.c_str());
    // Exactly 500000 is still accepted.
    if (value > 500000) return {A::TooLarge, {}, {}};
    return {A::Change, text, ChangeText(value, amountDue)};
}

std::string ChangeText(double received, double amountDue) {
    double change = received - amountDue;
    // Without this, a rounding remainder such as -0.0004 would print as "-0.00". A real shortfall
    // stays negative: 20 against 35.5 gives "-15.50".
    if (change > -0.001 && change < 0) change = 0;
    char out[64];
    std::snprintf(out, sizeof out, "%.2lf", change);
    return out;
}

SettleCheck CheckSettle(const std::string& receivedText, double amountDue) {
    if (receivedText.empty()) return SettleCheck::EmptyReceived;
    if (amountDue <= 0) return SettleCheck::NothingDue;
    // The margin keeps a rounding difference from refusing an exact payment, while one fen short
    // (0.01) is still refused.
    if (amountDue - std::atof(receivedText.c_str()) > 0.001) return SettleCheck::NotEnough;
    return SettleCheck::Ok;
}

Json::Value BuildCashReport(const CashReport& r) {
    Json::Value v(Json::objectValue);
    char fen[64];
    // Prints whole fen, rounded and not cut: 19.99 * 100 is slightly below 1999 as a double and
    // still gives "1999".
    std::snprintf(fen, sizeof fen, "%.lf", r.amountDue * 100);
    v["CYInstNo"] = "00000000";
    v["CYMerchNo"] = r.merchNo;
    v["CYOrderNo"] = r.orderNo;
    v["Amount"] = fen;
    v["TransStatus"] = "01";
    v["PaymentType"] = "现金";
    v["TransKind"] = "消费";
    v["PayChannel"] = "收银机";
    v["UserName"] = r.userName;
    return v;
}

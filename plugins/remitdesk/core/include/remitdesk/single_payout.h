#pragma once

#include <functional>
#include <optional>
#include <string>

#include "clientdb/records.h"

// One payout order as the entry and confirm pages write it: the form's checks,
// the fee quote (7006), the order (7003), its confirmation for payment (7009)
// and the payee kept in the book (7001). No window code: the exchanges run on
// a worker; messages are returned for the UI thread to show.
namespace remit {

struct PayoutPayer {
    std::string name, account, bankId, bank;
};

struct PayoutForm {
    std::string payeeName, account;
    std::string bankKind, bankKindText;  // head bank: code and shown text
    std::string provId, cityId;
    std::string branchKey, branchText;
    std::string amount, purpose, note, mobile;
    bool sms = false;        // notify the payee by SMS
    bool addToBook = false;  // keep the payee in the book after payment
    PayoutPayer payer;
};

// A refusal to show: its text, caption and the field to focus (0 none, else
// the control id the page gave for it).
struct Refusal {
    std::string text;
    std::string caption = "提示";
    bool error = false;  // error icon, else warning
    int focus = 0;
};

// The checks of 提交 up to the purpose (the page adds a new purpose to its list
// once they pass), then the payer and the amount.
std::optional<Refusal> CheckPayeeFields(const PayoutForm& form);
std::optional<Refusal> CheckPayerAndAmount(const PayoutForm& form);

// Amount texts in fen: nullopt for a text that is not a plain amount.
std::optional<long long> ToFen(const std::string& text);
std::string FenText(long long fen);  // "%.2f"

struct Quote {
    std::string amount;  // as sent to 7006 (rewritten "%.2f" with the SMS notice)
    std::string fee;     // "Rate"
    std::string smsFee;  // "0.00" / "0.20"
    std::string total;   // TradeAmount plus the SMS fee, "%.2f"
};
inline constexpr const char* kSmsFee = "0.20";
inline constexpr long long kPayoutCeilingFen = 50000000;  // 500000 yuan and above refused
// The mobile number, the 1-yuan minimum, 7006 and the ceiling; `mobileFocus`
// is the control focused for a missing mobile number.
struct QuoteResult {
    std::optional<Quote> quote;
    Refusal refusal;
};
QuoteResult QuotePayout(const PayoutForm& form, const std::string& serviceTel, int mobileFocus);
// The same, with the telephone asked for only by the ceiling's refusal (the
// caller's read of the settings file is then off 提交's way).
QuoteResult QuotePayout(const PayoutForm& form, const std::function<std::string()>& serviceTel, int mobileFocus);

// 7003's own checks (their order differs from 提交's).
std::optional<Refusal> CheckOrderFields(const PayoutForm& form);

struct OrderResult {
    int code = -1;  // 0 created, -1 refused or unreachable, 2 no order number
    std::string orderNo;
    std::string error;
    clientdb::UsageOrder local;  // the row to keep unpaid
};
OrderResult CreateOrder(const PayoutForm& form, const Quote& quote, const std::string& userName,
                        const std::string& merchNo);

struct ConfirmResult {
    bool ok = false;
    std::string error;
    std::string printData;
};
// 7009 for one order: the figures and the "OrderData" item with its number.
ConfirmResult ConfirmOrder(const std::string& orderNo, const PayoutForm& form, const Quote& quote);

// 7001 adding the payee to the book (reply not read); only with addToBook.
void AddToPayees(const PayoutForm& form, const std::string& merchNo);

}  // namespace remit

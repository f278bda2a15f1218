#pragma once

#include <string>

#include "base/host_context.h"

// The steps of a fund collection without windows: the merchant account (7014),
// the form's checks, the fee (7015), the order (7017), the local orders row and
// the order's card and payer (7013). Texts are GBK.
namespace fund {

// The local time as "yyyy-mm-dd hh:mm:ss".
std::string NowText();

// From the "userData" of the 7014 reply; empty until a lookup succeeds.
struct MerchantAccountInfo {
    std::string FeePayFlag;   // "2": the fee is shown as zero
    std::string MerbailBank;  // the receiving account's name
    std::string PayBankAcc;   // the settlement account, sent as PayAcc
    std::string Phone;        // the merchant's mobile number
};

// 7014: 0 and the four texts, else non-zero and the reason in `error`.
int LoadMerchantAccount(MerchantAccountInfo& out, std::string& error);

// What the entry form holds when "下一步" is pressed.
struct CollectionForm {
    std::string amount, useage, note, mphone;
    bool sms = false;
};

// The form's own checks in order (amount, SMS number); empty when it passes.
std::string CheckForm(const CollectionForm& form);

// The fee reply's texts.
struct FeeQuote {
    std::string message;     // the SMS text
    std::string rate;        // the fee
    std::string tradAmount;  // what is charged and recorded
};

// 7015 with the form and the account; 0 and the quote, else the result and the reason.
int RequestFee7015(const CollectionForm& form, const MerchantAccountInfo& account, FeeQuote& out,
                   std::string& error);
// The same exchange leaving its success line to LogFeeAnswered(), for a caller
// that shows the answer first; a failure is logged here as above.
int AskFee7015(const CollectionForm& form, const MerchantAccountInfo& account, FeeQuote& out, std::string& error);
void LogFeeAnswered();
// Whether a trade amount is refused after the fee request (50000.00 or more).
bool OverLimit(const std::string& tradAmount);
std::string OverLimitText(const std::string& serviceTel);
// The fee shown: "0.00" when the merchant's FeePayFlag is "2", else the rate.
std::string ShownFee(const FeeQuote& quote, const MerchantAccountInfo& account);

// The order 7017 creates.
struct CollectionOrder {
    std::string orderNo, printData;
};
// What the card dialog holds of an order (characters, bytes, characters).
inline constexpr std::size_t kOrderNoMax = 19, kPrintDataMax = 4095, kAmountMax = 19;

// 7017 ("OrderData": Amount, Rate, Phone); 0 and the order, else the result
// and the reason. A reply without print data, or with a number, print data or
// amount longer than the card dialog holds, is refused (-3) with a reason.
int CreateOrder7017(const std::string& tradAmount, const std::string& rate, const std::string& phone,
                    CollectionOrder& out, std::string& error);

// The orders row of a paid collection (OrderType "F", PayState "4"), written
// under the store mutex; 0 written, -2 the store did not open, -1 refused.
int RecordCollection(const HostContext& ctx, const std::string& orderNo, const std::string& tradAmount);

// 7013 of an order: the fields of the top-level "userData" ("null" reads as
// empty). 0 and the fields, kNoUserData for a reply without userData, else
// the request's result and the reason. The reply is logged with the card number masked.
struct OrderDetail {
    std::string cardNo, payer;  // CardNo, PayMerchName
    std::string orderNo, termNo, amount, transDate, transTime, type, merchNo, setDay, procCode, transType,
        respCode, operatorName, sysrefNo, bankName, traceNo, merchName, rate;
};
inline constexpr int kNoUserData = 2;
int QueryDetail7013(const std::string& orderNo, OrderDetail& out, std::string& error);
// The detail page's code texts, in the table's order: Type "F", RespCode "00",
// TransType and Type upper-cased in place then named, an empty ProcCode.
void TranslateCodes(OrderDetail& d);

}  // namespace fund

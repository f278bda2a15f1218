#pragma once

#include <string>

// The pages' shared order rules: the saved-order check, the front-end order
// exchange and storing a new order.

// Whether a saved order of that type and pay way may be paid on a page that
// allows the first characters `allowed`: no when the type's first character is
// not among them, or when it is 'N' and the pay way begins with '3'.
bool OrderTypeAllowed(const std::string& orderType, const std::string& payWay, const std::string& allowed);
inline constexpr const char* kBankOrderTypes = "PQNHMZEDJBASWRX1";
inline constexpr const char* kMemberOrderTypes = "PQNB";
inline constexpr const char* kCashOrderTypes = "PQNB1";
// Reads the order's type and pay way from the store at `storePath`.
bool SavedOrderAllowed(const std::string& storePath, const std::string& orderNo, const std::string& allowed);

// One order message exchange with the front end (30 s), with its diagnostic rows.
struct OrderAnswer {
    enum class Outcome { Ok, NoAnswer, Echoed, NotJson, Refused } outcome = Outcome::NoAnswer;
    std::string orderNo;     // "CYOrderNo"
    std::string printData;   // "PrintData"
    std::string retMessage;  // "RetMessage", at most 1024 bytes
    std::string reply;       // the whole answer (Ok only)
};
// `type` is the diagnostic type ("cto" creation, "fdo" query); accepted when
// "RetCode" equals `expected` (with `prefix`: begins with it).
OrderAnswer ExchangeOrder(const std::string& url, const std::string& message, const std::string& expected,
                          const std::string& type, bool prefix = false);

// Stores a new order in one transaction: the cart's goods get the number and
// move into the order's goods, and the order row (the order-row text of the
// plug-in boundary) is inserted with the number and the order type. False
// when the store or the row text is unusable (nothing is half written).
bool StoreNewOrder(const std::string& storePath, const std::string& orderRowText, const std::string& orderNo,
                   const std::string& orderType);
// What the cashiers say of a cash payment the front end took but the store
// could not mark paid: the error line, and the question before leaving it so.
inline constexpr const char* kPaidRowNotStoredText = "收款已通知,本地订单保存失败,请重试";
inline constexpr const char* kLeaveUnstoredText =
    "收款已通知,本地订单保存失败,退出后该订单在本地仍为未支付,确定退出吗?";

// The OrderNo member put right after the first "{" of the pass-through order
// text (at its start when it has none); a text that holds "OrderNo" is kept.
std::string InsertOrderNo(const std::string& pospJson, const std::string& orderNo);

// Loan of a new credit line: total x percent / 100, rounded half up.
long LoanAmount(double total, double percent);

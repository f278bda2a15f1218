#pragma once

#include <optional>
#include <string>

struct HostContext;

// The plain shopping ticket and the merchant's T+0 information.

struct PlainReceipt {
    std::string merchName, userName, orderNumber, date, goodsText, total;
    bool isCash = false;
    std::string received, change;
};
// The ticket text, GBK, lines ended by "\n" (the goods text as the store gives it).
std::string BuildPlainReceipt(const PlainReceipt& r);
// The label with the amount right-aligned into a 32-byte line (longer: label, amount).
std::string RightAligned32(const std::string& label, const std::string& amount);

// Builds the ticket of an order from the host context and the store, and
// prints it through the payment library (nothing when its export is missing).
// False, and nothing printed, when the order's goods could not be read.
bool PrintPlainReceipt(const std::string& orderNumber, const std::string& total, bool isCash,
                       const std::string& received, const std::string& change);
// The goods text of an order as the store gives it (empty for an order
// without goods); nothing when the store could not be opened or read.
std::optional<std::string> ReadOrderGoodsText(const std::string& storePath, const std::string& orderNumber);
// The error line of a ticket that was not printed for that reason.
inline constexpr const char* kTicketGoodsUnreadText = "打印失败!订单商品读取失败,请重试";
// The same for a cashier with its own host record, store and payment library;
// false, and nothing printed, when the order's goods could not be read.
bool PrintPlainReceiptWith(const HostContext* ctx, const std::string& storePath, void* paymentLibrary,
                           const std::string& orderNumber, const std::string& total, bool isCash,
                           const std::string& received, const std::string& change);
// The same with the order's goods text already read (as the store's
// GetOrderGoodsText gives it).
void PrintPlainReceiptOfGoods(const HostContext* ctx, void* paymentLibrary, const std::string& orderNumber,
                              const std::string& goodsText, const std::string& total, bool isCash,
                              const std::string& received, const std::string& change);

// The T+0 answer read into the host context's T+0 fields (positions of the
// answer; a field past the end, or a length running past it, is stored empty).
void StoreT0Answer(const std::string& answer, HostContext& ctx);
// 0 when the payment library's answer was stored, 1 otherwise.
int QueryT0InfoText(void* paymentLibrary, const std::string& amount);

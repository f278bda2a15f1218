#pragma once

// Vouchers: the template expander, the plain-road composers and printing on
// the PIN pad, the encrypted-road voucher, and the ticket on the computer's
// printer.

#include <functional>
#include <optional>
#include <string>

#include "sale/host.h"

namespace txncore::sale {

inline constexpr std::size_t kVoucherCap = 10000;  // an expanded voucher stays below this

// A name's value; nullopt for a name the table does not hold (it expands to
// nothing). The template is plain text, never a format.
using PlaceholderLookup = std::function<std::optional<std::string>(const std::string& name)>;
// Unknown-name handling for the encrypted road: true keeps "%name%" as it is.
using KeepLiteral = std::function<bool(const std::string& name)>;
std::string ExpandTemplate(const std::string& templ, const PlaceholderLookup& lookup,
                           const KeepLiteral& keep = {});

// "YYMMDDhhmmss" to "20YY/MM/DD hh:mm:ss"; nothing when a pointer is missing.
void FormatTradeTime(const char* tradeTime12, char* out20);
// "%d年%d月%d日 %d:%d:%d"
std::string NowTimeText(const platform::CalendarTime& t);
// The card number with all but the first six and last four (after leading
// blanks) replaced by '*'; ten characters or fewer stay as they are.
std::string MaskCardNo(const std::string& cardNo);

int ComposeVoucherFromTemplate(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                               SaleContext& ctx);
int ComposeVoucherFromBody(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int PrintVoucherOnTerminal(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);
int PrintPrepaidVoucherOnTerminal(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                                  SaleContext& ctx);
int PrintEncryptedVoucher(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx);

// The batch text of the prepaid and offline flows (empty until one has run).
std::string& SharedBatchText();

// 0 printed; -2 no printer; -3 job not started; -4 write failed; -5 job not
// ended; -99 no text.
int PrintTicketOnDefaultPrinter(const char* text);

}  // namespace txncore::sale

#pragma once

#include <string>
#include <utility>
#include <vector>

// The electronic receipt of a collection without its window: the values of
// its sixteen fields and the HTML page written from the template jypz.mb.
namespace fund {

struct ReceiptInput {
    std::string amount, fee, purpose, remark, orderNo, bankName, cardNo, payer;
};

// The placeholder list in its order (%A1, %A2, %B1, %B2 ... %H1, %H2) with the
// texts the receipt shows: `payee` the merchant's account name, `bank` the
// payer's bank, `user` the operator, `today` "yyyy-mm-dd". The card number
// shows its first six and last four digits.
using Placeholders = std::vector<std::pair<std::string, std::string>>;
Placeholders ReceiptPlaceholders(const ReceiptInput& in, const std::string& payee, const std::string& bank,
                                 const std::string& user, const std::string& today);

// The payer's bank: the payee book's name for the full card number when the
// store opens, else the given name.
std::string PayerBank(const std::string& programDir, const std::string& cardNo, const std::string& inputBank);

// The chosen file name with ".html" appended unless it ends in "html" (any case).
std::string ReceiptSavePath(const std::string& chosen);

// The built-in template (GB2312), its style sheet and logo under `webBase`.
std::string BuiltInReceiptTemplate(const std::string& webBase);

// Writes the page to `out`: jypz.mb of the program directory, written first
// from the built-in template when missing, line by line with the first listed
// placeholder of each line replaced (values trimmed and HTML-escaped), lines
// ending in CR LF. 0 written; 1 no template could be read or made; 2 the
// output could not be written.
int WriteReceiptFile(const std::string& programDir, const std::string& webBase, const std::string& out,
                     const Placeholders& pairs);

}  // namespace fund

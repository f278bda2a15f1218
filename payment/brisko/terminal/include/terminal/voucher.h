#pragma once
// The voucher's fields and the page's template language: plain characters,
// "\n" as a line feed and %name% placeholders filled from the trade.

#include <cstddef>
#include <cstdint>
#include <string>

namespace brisko {

// Reply and order members that the vouchers print (GBK texts).
struct VoucherFields {
    int TradeType = 0;
    int AltAmountMode = 0;
    std::string PrintTemplate, ReceiptFooter, ReceiptFooter2, PrintBody, PrintTail;
    std::string MerchantName, UnionPayMerchantNo, UnionPayTerminalNo;
    std::string PrepaidCardNoText, CardHolderName, VoidAuthNo, VoidOrderId;
    std::string BalanceText, PointsText, MakerPointsText;
    std::string ReplyUnionPayTerminalNo, ReplyUnionPayMerchantNo, ReplyAuthCode, IssuerName, AcquirerName,
        ReplyExpiry;
};

// Which member fills the template: each knows its own set of placeholders.
enum class TemplateForm : std::uint8_t { Print2, TemplateFirst, TemplateSecond, Eprint3 };

// The values a fill takes from its caller and the trade.
struct TemplateValues {
    const VoucherFields* voucher = nullptr;
    std::string terminalNo;  // GBK
    std::string batchNo;
    std::int64_t amount = 0;
    const char* cardNo = nullptr;  // as the member prepared it
    const char* tradeTime = nullptr;
    const char* referNo = nullptr;
    const char* authNo = nullptr;
    const char* balance = nullptr;
    const char* orderNo = nullptr;
    const char* nowTime = nullptr;  // null: the current local time
    std::string cardOwner;          // as the member prepared it
};

// Fills the template; a value is appended only while the text stays below limit.
std::string FillTemplate(const std::string& templ, TemplateForm form, const TemplateValues& v, std::size_t limit);

// The first six characters after leading blanks and the last four stay; the
// characters between become '*'. In place.
void MaskVoucherCardNo(char* cardNo);

}  // namespace brisko

#pragma once
// The bank-card trades' front-end messages: sale, void, order query and
// balance in plain and full-encryption form, the dial-up terminal's
// permission, result and registration messages, and the print-status upload.
// Each builder runs on the trade's worker thread, over the link's trade state
// (order, card, PIN and MAC data) and fills the reply members below and the
// link's voucher fields for the print steps.

#include <cstdint>
#include <string>

#include "codec/conversions.h"
#include "terminal/terminal_link.h"

namespace brisko {

class CardMessages {
public:
    explicit CardMessages(TerminalLink& link);
    ~CardMessages();
    CardMessages(const CardMessages&) = delete;
    CardMessages& operator=(const CardMessages&) = delete;

    TerminalLink& link;
    TradeState& trade;

    // Order inputs beyond the trade state and the link.
    codec::WideString cenyue_Note;  // the additional field's text
    std::string cenyue_Mac;         // the order's eight-character MAC (full-encryption forms)
    std::uint8_t LargeAmountCode = 0;
    int LargeAmountOption = 0;
    char LargeAmountIdTail[32] = {}, LargeAmountMobile[32] = {}, LargeAmountHolder[32] = {};

    // Reply members (GBK). The cardholder, acquirer numbers, authorisation,
    // expiry, issuer and acquirer names, voided order and balance go to
    // link.voucher (CardHolderName, ReplyUnionPayTerminalNo,
    // ReplyUnionPayMerchantNo, ReplyAuthCode, ReplyExpiry, IssuerName,
    // AcquirerName, VoidOrderId, BalanceText); the batch to trade.BatchNo.
    std::string CardNumberText, ReplyReferenceNo, ReplyTraceNo, OrigFrontTraceNo, AltAmountText;
    std::string ReplyTradeTime;  // YYMMDDhhmmss
    std::uint8_t ReplyCipher[1024] = {};
    int ReplyCipherLength = 0;
    std::string LocalErrorText;  // the short text of a -3 result

    // Plain sale (0019, or 0024 with large-amount data), the old plain sale
    // (0012), the full-encryption sale (0112 / 0120): 0 accepted, the reply's
    // result code when the host refused, -1 failure, -2 no client or no
    // reply, -3 a local error (LocalErrorText).
    int sale();
    int sale_old();
    int sale_Enc();
    // Plain void (0022, after a pause of 3000 ms) and full-encryption void (0118); as sale.
    int VoidSale();
    int VoidSaleEnc();
    // Order query (0014): the result code (0 accepted), -1 failure; trade.ReplyType
    // tells a sale (15) from a void (21). Full-encryption order query (0114): 0, -1, -3.
    int HostQuery();
    int doreprint_Enc();
    // Balance (0016 plain, 0116 full-encryption): 0, the result code, -1, -2, -3.
    int BalanceQuery();
    int BalanceQueryEnc();

    // The dial-up terminal's trade (link.voucher.TradeType 11 sale, 14 void):
    // permission 0 permitted, -1 / -4 refused or failed; the result notice 0
    // sent, -1 not, -2 bad merchant number; the 晴收银 registration 1
    // registered, -1 to -4 not.
    int sale_dpos();
    int NotifyDialTradeResult();
    int UploadQsyTrade();

    // The print status (0018), up to three sends; nothing with OldSaleForm 1.
    void UploadPrintStatus(int status);

    // Wipes the tracks, PIN blocks and the three identity texts; the flows call
    // it after the host step and at the trade's end.
    void WipeCardData();

    // "20YY/MM/DD hh:mm:ss" of a YYMMDDhhmmss time; nothing when either is null.
    static void FormatTradeTime(const char* yymmddhhmmss, char* out20);

private:
    struct Texts;
    int plainSale(bool old);
    int fullEncryptionExchange(const char* type, const std::string& templ, const Texts& texts, int replyType);
    bool fullEncryptionReplyHead(const Texts& texts);
};

}  // namespace brisko

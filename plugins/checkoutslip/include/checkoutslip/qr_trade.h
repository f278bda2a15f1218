#pragma once

#include <string>

struct HostContext;

// The QR wallets' exchanges of the WeChat and Alipay pages, without windows:
// the QR code request and the trade-state query as signed fixed packets
// ("wx001" / "AL001"), the customer-code request for bankgate and the
// polling cycles.

enum class QrWallet { WeChat, Alipay };

// "1000" WeChat, "2000" Alipay.
const char* WalletPayType(QrWallet w);

// The amount's yuan and its two decimals without leading zeros ("12.30" ->
// "1230", "0.05" -> "5"); empty for a text without ".".
std::string AmountToFenText(const std::string& amount);
// The value of "OutGoodsID" in the order request; "AF001123" without one.
std::string GoodsIdOf(const std::string& orderRequest);
// The workstation's first IPv4 address, or the configured stand-in.
std::string ClientIpAddress();
// The stand-in private address: HKCR\briskoclient QrClientIp (default "192.168.1.100").
std::string ClientIpFallback();
// The signing text shared with the front end (the bankgate setting).
std::string QrSigningText();

// What the pages hand to one exchange.
struct QrTradeInput {
    std::string url, merchNo, orderNo, amount, orderRequest;
};

// Results: 0 ok, -1 no reply, -3 not JSON, -4 RetCode refused, -7 not hex,
// -8 packet or signature wrong, -9 result code without "00", and for the
// WeChat trade state -10 still open or failed, -11 business result refused.
struct QrCodeReply {
    std::string resultCode, message, codeUrl, error;
};
int RequestQrCode(QrWallet w, const QrTradeInput& in, QrCodeReply& out);

struct TradeStateReply {
    std::string resultCode, message, bizCode, errorText, state, stateText, error;
    bool paid = false;
};
// `out` keeps what an earlier reply gave for fields a later one leaves empty.
int QueryTradeState(QrWallet w, const QrTradeInput& in, TradeStateReply& out);

// What a trade query's result says of a payment: paid; answered and not paid
// (refused, open, closed or unknown to the wallet); or nothing to go by (no
// readable answer, the customer still paying, a state word not known here).
enum class TradeOutcome { Paid, NotPaid, Unknown };
TradeOutcome OutcomeOf(int queryResult, const TradeStateReply& reply);

// The customer-code request of QRSaleEx: "01"/"11", merchant number at 15,
// 12-digit amount in fen, then the code.
std::string CustomerCodeRequest(QrWallet w, const std::string& merchNo, const std::string& amount,
                                const std::string& code);
// The first three "%04d" fields of bankgate's reply; 0, or -1 (no text), -2,
// -3, -4 (the field that had no length left).
int ParseCustomerCodeReply(const char* reply, std::string& result, std::string& detail, std::string& message);
// The payment code as logs may show it: 4 leading and 4 trailing characters.
std::string MaskPayCode(const std::string& code);

// The countdown of the trade-state polling: cycles of 12, 6, 6, 6, 10, 10,
// 10 seconds and 10 for every later one, the 60-second figure shown during
// the first seven; from the seventh on each cycle ends with the question.
struct QueryCycle {
    int cycle = 1, countdown = 12, total = 60;
    // One second; true when the cycle's countdown has run out.
    bool Tick();
    bool AsksFirst() const { return cycle >= 7; }
    void NextRound();
    int Shown() const { return cycle <= 7 ? total : countdown; }
};

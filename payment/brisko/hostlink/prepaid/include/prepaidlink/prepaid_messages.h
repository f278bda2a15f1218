#pragma once
// The merchant prepaid card's messages to the front end in ISO 8583 form: the
// sign-on that brings the working keys, the sale, void, balance, password,
// activation and order-query requests, and the print-result notice. Each runs
// on the trade's worker thread over the link's trade state and leaves what the
// reply says in the members below for the flows' texts and vouchers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "codec/conversions.h"
#include "hostlink/iso8583_new.h"
#include "terminal/terminal_link.h"

namespace brisko {

// Ter_information row of the keyed card number's track-2 tail: 20 hex digits,
// the separator D first, as agreed with the front end. There is no built-in
// value: unset, a keyed-card request is refused.
inline constexpr const char* kKeyedTrackTailParam = "PrepaidKeyedTrackTail";
// Ter_information row of the logistics road's sign-on host address.
inline constexpr const char* kSignOnHostParam = "LogisticsSignOnHost";

class PrepaidMessages {
public:
    explicit PrepaidMessages(TerminalLink& link);
    ~PrepaidMessages();
    PrepaidMessages(const PrepaidMessages&) = delete;
    PrepaidMessages& operator=(const PrepaidMessages&) = delete;

    TerminalLink& link;
    TradeState& trade;

    // Order inputs beyond the trade state and the link (link.OrderNo is the order number).
    int TradeType = 0;
    codec::WideString OrigOrderNo, OrigTraceNo;  // the voided trade's batch and trace
    std::uint8_t OldPinBlock[8] = {}, NewPinBlock[8] = {};

    // Reply members (GBK); the batch goes to trade.BatchNo.
    std::string CardNumberText, ReplyReferenceNo, ReplyTraceNo;
    std::string ReplyTradeTime;  // YYMMDDhhmmss, the year from the local clock
    std::string BalanceText, PointsText, MakerPointsText;  // yuan, "-0.05"
    std::string ReplyField57Text;
    int OrigProcessingCode = 0;

    // Sign-on 0800 (960000): 1 signed on with the keys loaded into the
    // terminal (SignInNoKeyLoad: only stored), -1 failure, else field 39 read
    // as one hex byte ("A0" gives 160).
    int Integrate_sign();
    int SignInNoKeyLoad();

    // The requests: field 39 as one hex byte (0 approved, "51" 0x51), -1 no
    // reply or a local failure (no client, a MAC the terminal did not give,
    // the keyed tail unset). macMode 0 plain, 1 full encryption.
    int HostSale(int kind, int macMode);  // kind: StoredValueKind
    int eunsale(int kind, int macMode);
    int echaxun(int macMode);
    int echangepassword(int macMode);
    int CardActivationRequest(int macMode);
    // The order query (999998): as above, and 96 once a reply frame was taken
    // that cannot be read or lacks field 39.
    int equery();
    // The print-result notice (900009): no reply awaited, always 0.
    int printresult(const char* text);

    // The logistics host's recharge (0200: 710000 cash with logisticsMode 0,
    // 700000 from a bank card with 1) on the open client, resent twice over a
    // new connection to ReconnectHost:ReconnectPort: 0 approved, -1 failure (no
    // client, a MAC the terminal did not give, a reply that cannot be read or
    // lacks field 39), -2 no reply to the three attempts, else field 39 as one
    // hex byte. Each attempt waits LogisticsWaitMs (kept in trade.WaitTimeout).
    int LogisticsRechargeRequest(int logisticsMode);
    std::string ReconnectHost;
    std::uint16_t ReconnectPort = 0;
    int LogisticsWaitMs = 30000;

    // The logistics road's sign-ons on the sign-on host (kSignOnHostParam):
    // the prepaid key sign-on (stored keys only) on SignOnKeyPort when
    // "Integrate_sign" is empty, always 1; the terminal's bank sign-on on
    // SignOnBankPort, 1 / -1. Each goes back to ReconnectHost:ReconnectPort
    // when it is done (the bank sign-on only when it worked).
    int SignInLogisticsAndCard(int signInDay);
    int Logistics_sign();
    int LogisticsBankSignOn();
    std::uint16_t SignOnBankPort = 6768, SignOnKeyPort = 7099;

    // Wipes the tracks and every PIN block; the flows call it at the trade's start and end.
    void WipeCardData();

    // The 48-byte key block of a 32-byte field 62 and the field 52 check value (may be null).
    static void KeyBlock48(const std::uint8_t* f62, const std::uint8_t* f52, std::uint8_t out[48]);
    // One 13-character group of field 54 as yuan: "C000000012345" gives "123.45".
    static std::string BalanceGroup(const char* group13);
    // Whether the last card request left this side (a -1 may be either).
    bool RequestSent() const { return requestSent_; }

private:
    struct Request;
    struct Shape;
    using MacForm = int (*)(TradeState&, std::uint8_t*, std::size_t, int);
    // The card request of that shape; extra sets its own fields 60-63 (null: the batch in 63).
    int cardRequest(const Shape& s, int macMode, bool fresh, const std::function<void(Request&)>& extra);
    int signOn(bool loadKeys);
    bool cardFields(Request& rq, bool password);
    int sendAndRead(Request& rq, bool query);
    void captureReply(bool withBalance);
    void batchField(Request& rq, bool ownLength);
    void tradeTime(const std::string* hhmmss, const std::string* mmdd);
    std::string memberBlock() const;
    bool reconnect(const std::string& host, std::uint16_t port);

    CISO8583_NEW isonew;
    std::unique_ptr<IsoTableMessage> isomsg;
    bool requestSent_ = false;
};

// Logs the response code of a prepaid or logistics reply; "A0" and "93"
// forget the prepaid sign-on, so the next trade signs on again.
void LogField39(TerminalLink& link, const char* code);

}  // namespace brisko

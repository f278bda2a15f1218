#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "sim/frontend_server.h"

namespace sim {

// One default reply: what the simulated front end answers to a TransType when
// no script says otherwise.
// `earlier` holds the requests answered before this one, so that a reply can
// refer to an earlier exchange (a reprint finds its sale).
using DefaultBuilder = std::function<Json::Value(const RecordedRequest& request, const Json::Value& message,
                                                 const std::vector<RecordedRequest>& earlier)>;
struct DefaultReply {
    std::string transType;  // or the path of a service whose messages have no head
    std::string what;       // a short note for logs and readers
    DefaultBuilder build;
    // Only these replies are handed the earlier requests: copying every record
    // for every answer made a long run of requests quadratic.
    bool readsEarlier = false;
};

// The table, one row per TransType.
const std::vector<DefaultReply>& defaultReplies();
const DefaultReply* findDefaultReply(const std::string& transType);

// Test data the default replies use: a test merchant, its keys and its cards.
// None of it is a default of the product, except the login master key, which
// is the default value of the product's setting.
struct DemoAccount {
    static constexpr const char* kMerchNo = "898440153990001";
    static constexpr const char* kClientId = "SIMCLIENT000000000000001";
    static constexpr const char* kMerchName = "测试商户";
    static constexpr const char* kRole = "1";
    static constexpr const char* kTelephone = "02000000000";
    // Binding and login accept any user name with this password.
    static constexpr const char* kPassword = "123456";
    // The verification code that "arrives" on the phone for password protection.
    static constexpr const char* kPhoneCode = "888888";
    // Shared by the login and binding with the server (the product's default).
    static constexpr const char* kLoginMasterKey = "5B8E1D3F70A2C69E48F1B0D7265C3A9E";
    // The working key that binding hands out, encrypted under the master key.
    static constexpr const char* kLoginWorkingKey = "3C5A7E9B1D2F40618293A4B5C6D7E8F9";
    // The day's key block of the card sign-in, 24 bytes. The payment core swaps
    // its 12-byte halves before loading it, and the terminal takes the MAC key
    // from bytes 12-19 of what it holds: so the MAC key comes first here.
    static constexpr const char* kSignInKeyBlock =
        "A1B2C3D4E5F6071800000000"
        "112233445566778800000000";
    // The MAC key inside it, with which card replies are MAC-ed.
    static constexpr const char* kMacKey = "A1B2C3D4E5F60718";
    // The PIN key inside it (the first 8 bytes the terminal holds).
    static constexpr const char* kPinKey = "1122334455667788";
    static constexpr const char* kBalanceFen = "000000123456";
    // The ISO 8583 sign-in (4005): the DES key of the host envelope (the first
    // 8 bytes of the payment core's envelope key block), the working keys of
    // field 62 and the batch number of field 63.
    static constexpr const char* kIsoEnvelopeKey = "3B7A19C5E2D4806F";
    static constexpr const char* kIsoWorkingKeys = "1A2B3C4D5E6F708192A3B4C5D6E7F8091A2B3C4D5E6F7081";
    static constexpr const char* kBatchNo = "0000000001";
    static constexpr int kGoodsTotal = 25;
};

// The card-road inner packet of a reply: length digits, the 65-byte header
// (message code at 32, status at 50, status text at 53) and the body from 69.
std::string cardReplyPacket(const std::string& request, const std::string& code, const std::string& status,
                            const std::string& statusText, const std::string& body);

// What a card request's inner packet proves about the keys: the MAC over the
// body under the MAC key, and the PIN that the PIN block holds under the PIN
// key (ANSI X9.8 with the card number from track 2). Sale and void bodies.
struct CardCheck {
    bool found = false;  // a sale or void body with a PIN block and MAC
    bool macOk = false;
    std::string pan;
    std::string pin;  // empty when the block does not decode
};
CardCheck checkCardRequest(const std::string& packet, const std::string& macKeyHex = DemoAccount::kMacKey,
                           const std::string& pinKeyHex = DemoAccount::kPinKey);

// The head that replies carry: the request's AppHead with its SerialNo echoed,
// and the CYInstNo and CYMerchNo of the request copied to the top level, since
// callers check that they come back unchanged.
Json::Value echoReply(const Json::Value& message, const std::string& retCode, const std::string& retMessage);

}  // namespace sim

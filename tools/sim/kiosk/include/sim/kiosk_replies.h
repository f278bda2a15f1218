#pragma once

// The front end's side of the kiosk: its sign-in (3000, packet 0010 answered
// 0011 with working keys under the module's master key, or 0111 without) and
// its sale (3001, packet 0019 answered 0020 with a MAC under the same TAK).

#include <json/value.h>

#include <string>

#include "sim/kiosk_sim.h"

namespace sim {

struct KioskSignInAnswer {
    std::string type = "0011";
    std::string result = "000";
    std::string tak = KioskKeys::kTak, tpk = KioskKeys::kTpk;  // clear
    std::string master = KioskKeys::kMasterKey;
    bool wrongTpkCheck = false;
    std::size_t keyBytes = 24;  // fewer: the key field is cut short
};
Json::Value kioskSignInReply(const Json::Value& message, const KioskSignInAnswer& answer = {});

struct KioskSaleAnswer {
    std::string tak = KioskKeys::kTak;
    std::string result = "000";
    std::string bankCode = "000";
    bool lowerCaseMac = false;
    bool otherOrder = false;
};
Json::Value kioskSaleReply(const Json::Value& message, const KioskSaleAnswer& answer = {});

// What a kiosk sale request (its decoded TransDataReq, length copy first) proves: its MAC under the TAK and the PIN in its
// PIN block under the TPK; the order and amount it carries.
struct KioskSaleCheck {
    bool found = false;
    bool macOk = false;
    std::string pin;
    std::string orderNo, amount, track2, extra;
    bool extraZero = false;  // the length field of an absent additional field is three zero bytes
};
KioskSaleCheck checkKioskSale(const std::string& packet, const std::string& tak = KioskKeys::kTak,
                              const std::string& tpk = KioskKeys::kTpk);

}  // namespace sim

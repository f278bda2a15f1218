#pragma once

// The front end's kiosk replies for the tests, behind the narrow face.

#include <json/value.h>

#include <string>

namespace outsidetest {

struct KioskSignIn {
    std::string type = "0011";
    bool wrongTpkCheck = false;
    std::size_t keyBytes = 24;
};
Json::Value KioskSignInReply(const Json::Value& m, const KioskSignIn& answer = {});
struct KioskSale {
    bool lowerCaseMac = false;
    std::string bankCode = "000";
};
Json::Value KioskSaleReply(const Json::Value& m, const KioskSale& answer = {});
struct KioskProof {
    bool found = false, macOk = false, extraZero = false;
    std::string pin, amount;
};
KioskProof CheckKioskSale(const std::string& packet);

}  // namespace outsidetest

#include "kiosk_fe.h"

#include "sim/kiosk_replies.h"

namespace outsidetest {

Json::Value KioskSignInReply(const Json::Value& m, const KioskSignIn& answer) {
    sim::KioskSignInAnswer s;
    s.type = answer.type;
    s.wrongTpkCheck = answer.wrongTpkCheck;
    s.keyBytes = answer.keyBytes;
    return sim::kioskSignInReply(m, s);
}

Json::Value KioskSaleReply(const Json::Value& m, const KioskSale& answer) {
    sim::KioskSaleAnswer s;
    s.lowerCaseMac = answer.lowerCaseMac;
    s.bankCode = answer.bankCode;
    return sim::kioskSaleReply(m, s);
}

KioskProof CheckKioskSale(const std::string& packet) {
    const sim::KioskSaleCheck c = sim::checkKioskSale(packet);
    return {c.found, c.macOk, c.extraZero, c.pin, c.amount};
}

}  // namespace outsidetest

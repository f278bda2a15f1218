#include "kiosk_fe.h"

#include "sim/kiosk_replies.h"

namespace outsidetest {

Json::Value KioskSignInReply(const Json::Value& m, const KioskSignIn& spec) {
    sim::KioskSignInSpec s;
    s.type = spec.type;
    s.wrongTpkCheck = spec.wrongTpkCheck;
    s.keyBytes = spec.keyBytes;
    return sim::kioskSignInReply(m, s);
}

Json::Value KioskSaleReply(const Json::Value& m, const KioskSale& spec) {
    sim::KioskSaleSpec s;
    s.lowerCaseMac = spec.lowerCaseMac;
    s.bankCode = spec.bankCode;
    return sim::kioskSaleReply(m, s);
}

KioskProof CheckKioskSale(const std::string& packet) {
    const sim::KioskSaleCheck c = sim::checkKioskSale(packet);
    return {c.found, c.macOk, c.extraZero, c.pin, c.amount};
}

}  // namespace outsidetest

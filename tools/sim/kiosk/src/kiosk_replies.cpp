#include "sim/kiosk_replies.h"

#include <cctype>

#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"

namespace sim {

namespace {

std::string packetOf(const Json::Value& m) {
    const auto b = cipher::fromHex(m["TransDataReq"].asString());
    return b ? *b : std::string();
}

std::string fitText(const std::string& s, std::size_t n, char pad = ' ') {
    std::string r = s.substr(0, n);
    r.resize(n, pad);
    return r;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

Json::Value kioskSignInReply(const Json::Value& m, const KioskSignInAnswer& s) {
    const std::string req = packetOf(m);
    std::string tpkCheck = KioskModuleSim::checkValue(s.tpk);
    if (s.wrongTpkCheck) tpkCheck[0] = tpkCheck[0] == '0' ? '1' : '0';
    std::string keys = KioskModuleSim::enciphered(s.tak, s.master) + KioskModuleSim::checkValue(s.tak) +
                       KioskModuleSim::enciphered(s.tpk, s.master) + tpkCheck;
    keys.resize(2 * s.keyBytes);
    const std::string term = req.size() >= 92 ? req.substr(84, 8) : std::string(8, ' ');
    Json::Value v = echoReply(m, "00", "交易成功");
    v["TransDataRsp"] = cipher::toHex(cardReplyPacket(req, s.type, s.result, "签到成功", term + keys));
    return v;
}

Json::Value kioskSaleReply(const Json::Value& m, const KioskSaleAnswer& s) {
    const std::string req = packetOf(m);
    const std::string body = req.size() > 69 ? req.substr(69) : std::string();
    const std::string term = body.size() >= 23 ? body.substr(15, 8) : std::string(8, ' ');
    std::string order = body.size() >= 43 ? body.substr(23, 20) : std::string(20, '0');
    if (s.otherOrder) order = "99999999999999999999";
    const std::string amount = body.size() >= 55 ? body.substr(43, 12) : std::string(12, '0');
    // A MAC of digits alone reads the same in lower case: for that answer the
    // holder's name (which nothing checks) is varied until the MAC has a letter.
    std::string p;
    for (int salt = 0;; ++salt) {
        const std::string holder = salt ? fitText("KIOSK" + std::to_string(salt), 24) : fitText("", 24);
        std::string r = term + order + amount + fitText("622202*********0123", 20) + s.bankCode + "123456789012" +
                        fitText("", 11) + fitText("", 11) + "000123" + "1227101010" + holder + "03055800" +
                        "305440157220105" + "654321" + fitText("2912", 7) + "000001" + fitText("测试发卡行", 30) +
                        fitText("测试收单行", 30);
        p = cardReplyPacket(req, "0020", s.result, "交易成功", r);
        std::string mac = cipher::toHex(KioskModuleSim::mac(s.tak, p.substr(69)).substr(0, 4));
        if (s.lowerCaseMac && lower(mac) == mac) continue;
        if (s.lowerCaseMac) mac = lower(mac);
        p += mac;
        break;
    }
    const std::string n = std::to_string(p.size() - 4);
    const std::string len = std::string(4 - n.size(), '0') + n;
    p.replace(0, 4, len);
    p.replace(4, 4, len);
    Json::Value v = echoReply(m, "00", "交易成功");
    v["TransDataRsp"] = cipher::toHex(p);
    return v;
}

KioskSaleCheck checkKioskSale(const std::string& packet, const std::string& tak, const std::string& tpk) {
    KioskSaleCheck c;
    if (packet.size() < 69 + 74 || packet.substr(32, 4) != "0019") return c;
    const std::string body = packet.substr(69);
    c.orderNo = body.substr(23, 20);
    c.amount = body.substr(43, 12);
    std::size_t at = 55;
    auto take = [&](int digits) {
        if (at + static_cast<std::size_t>(digits) > body.size()) return std::string();
        const std::size_t n = static_cast<std::size_t>(std::atoi(body.substr(at, static_cast<std::size_t>(digits)).c_str()));
        std::string t = body.substr(at + static_cast<std::size_t>(digits), n);
        at += static_cast<std::size_t>(digits) + n;
        return t;
    };
    c.track2 = take(2);
    (void)take(3);
    (void)take(2);
    if (at + 3 > body.size()) return c;
    c.extraZero = body.compare(at, 3, std::string(3, '\0')) == 0;
    if (c.extraZero)
        at += 3;
    else
        c.extra = take(3);
    if (at + 16 != body.size()) return c;
    c.found = true;
    const std::string block = body.substr(at, 8), mac = body.substr(at + 8, 8);
    c.macOk = KioskModuleSim::mac(tak, body.substr(0, at + 8)) == mac;
    // The PIN: try the digits that the module would have made this block of.
    const auto key = cipher::fromHex(tpk);
    const auto field = key ? cipher::desEcb(*key, block, false) : std::nullopt;
    if (field) {
        const std::size_t n = static_cast<unsigned char>((*field)[0]);
        for (std::size_t i = 0; i < n && i < 12; ++i) {
            const unsigned char b = static_cast<unsigned char>((*field)[1 + i / 2]);
            c.pin += static_cast<char>('0' + (i % 2 == 0 ? b >> 4 : b & 0x0F));
        }
    }
    return c;
}

}  // namespace sim

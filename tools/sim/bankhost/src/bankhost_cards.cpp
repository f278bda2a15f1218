// The bank-card trades as the front end answers them: plain requests have their
// MAC checked and their PIN recovered under the sign-on's keys; replies carry
// the voucher values; full-encryption requests are answered with reply ciphers.
#include <cstring>

#include "sim/bankhost_cipher.h"
#include "sim/bankhost_sim.h"

namespace sim {
namespace {

std::array<std::uint8_t, 8> keyAt(const std::string& hex, std::size_t byte) {
    std::array<std::uint8_t, 8> k{};
    for (std::size_t i = 0; i < 8; ++i) k[i] = std::uint8_t(std::stoi(hex.substr((byte + i) * 2, 2), nullptr, 16));
    return k;
}

// The terminal loads the sign-on keys TAK part first: its MAC key is the first
// part's first eight bytes, its PIN key the second part's.
std::array<std::uint8_t, 8> macKey24() { return keyAt(BankHostSim::kSignOnKeys24, 0); }
std::array<std::uint8_t, 8> pinKey24() { return keyAt(BankHostSim::kSignOnKeys24, 12); }
std::array<std::uint8_t, 8> macKey48() { return keyAt(BankHostSim::SignOnKeys48(), 36); }

// Single DES as two-key triple DES with equal halves.
std::string desDecrypt(const std::array<std::uint8_t, 8>& key, const std::string& block) {
    std::array<std::uint8_t, 16> twice{};
    std::memcpy(twice.data(), key.data(), 8);
    std::memcpy(twice.data() + 8, key.data(), 8);
    return BankHostSim::Crypt3Des(twice, block, false);
}

bool digitsAt(const std::string& s, std::size_t at, std::size_t n) {
    if (at + n > s.size()) return false;
    for (std::size_t i = at; i < at + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

int number(const std::string& s, std::size_t at, std::size_t n) { return digitsAt(s, at, n) ? std::stoi(s.substr(at, n)) : -1; }

std::string fit(const std::string& s, std::size_t n) { return (s + std::string(n, ' ')).substr(0, n); }

std::string panOf(const std::string& track2) { return track2.substr(0, track2.find_first_of("=D")); }

std::string masked(const std::string& pan) {
    if (pan.size() <= 10) return fit(pan, 20);
    return fit(pan.substr(0, 6) + std::string(pan.size() - 10, '*') + pan.substr(pan.size() - 4), 20);
}

// ISO format 0: the block deciphered under the PIN key, the PAN's twelve digits taken out.
std::string pinOf(const std::string& block, const std::string& pan) {
    if (block.size() != 8 || pan.size() < 13) return {};
    std::string field = desDecrypt(pinKey24(), block);
    const std::string twelve = pan.substr(pan.size() - 13, 12);
    for (std::size_t i = 0; i < 12; ++i) {
        const int d = twelve[i] - '0';
        field[2 + i / 2] = char(std::uint8_t(field[2 + i / 2]) ^ (i % 2 == 0 ? d << 4 : d));
    }
    const std::size_t n = std::uint8_t(field[0]) & 0x0F;
    std::string pin;
    for (std::size_t i = 0; i < n && i < 14; ++i) {
        const std::uint8_t b = std::uint8_t(field[1 + i / 2]);
        pin += char('0' + (i % 2 == 0 ? b >> 4 : b & 0x0F));
    }
    return pin;
}

std::string now10() { return "1227120000"; }

constexpr const char* kNotFound = "025";  // no such order

}  // namespace

void BankHostSim::checkCardRequest(BankHostRequest& r) {
    const std::string in = r.message.substr(65);
    if (in.size() < 16) return;
    r.macValid = MacX99(macKey24(), in.substr(0, in.size() - 8)) == in.substr(in.size() - 8);
    // Track 2 after the order and amount fields (the void has two orders, the balance none).
    const std::size_t t2 = r.type == 22 ? 75 : r.type == 16 ? 43 : 55;
    const int n2 = number(in, t2, 2);
    if (n2 < 0) return;
    const std::string track2 = in.substr(t2 + 2, std::size_t(n2));
    const int n3 = number(in, t2 + 2 + std::size_t(n2), 3);
    const std::size_t afterTracks = t2 + 2 + std::size_t(n2) + 3 + std::size_t(n3 < 0 ? 0 : n3);
    // The void's PIN block follows the tracks; elsewhere it is the last thing before the MAC.
    const std::size_t pinAt = r.type == 22 ? afterTracks : in.size() - 16;
    if (pinAt + 8 <= in.size()) r.pin = pinOf(in.substr(pinAt, 8), panOf(track2));
}

bool BankHostSim::cardReply(BankHostRequest& r, BankHostScript& s, int& type, std::string& body) {
    BankHostCardValues v;
    std::optional<std::array<std::uint8_t, 16>> fullKey;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        v = cardValues_;
        fullKey = fullKey_;
    }
    std::string in = r.message.substr(65);
    auto part = [&](std::size_t at, std::size_t n) { return (in + std::string(at + n, ' ')).substr(at, n); };
    auto alter = [&](std::string t) {
        if (s.echoFault && !t.empty()) t.back() = t.back() == '9' ? '8' : '9';
        return t;
    };
    const std::string result = (s.result + "000").substr(0, 3);
    const std::string names = fit(v.cardOwner, 24), acquirerNumbers = fit(v.ylTerm, 8) + fit(v.ylMid, 15);
    const std::string tail = fit(v.authorization, 6) + fit(v.expiry, 7) + fit(v.batch, 6) + fit(v.issuer, 30) +
                             fit(v.acquirer, 30);
    switch (r.type) {
    case 12:
    case 19:
    case 24: {
        checkCardRequest(r);
        const int n2 = number(in, 55, 2);
        const std::string card = masked(panOf(n2 > 0 ? in.substr(57, std::size_t(n2)) : std::string()));
        const std::string charged = s.amount ? fit(*s.amount, 12) : part(43, 12);
        body = alter(part(15, 8)) + alter(part(23, 20)) + charged + card +
               result + fit(v.reference, 12) + std::string(22, ' ') + fit(v.trace, 6) + now10();
        if (r.type != 12) body += names + acquirerNumbers + tail;
        if (result == "000") {
            std::lock_guard<std::mutex> lock(mutex_);
            sales_[part(23, 20)] = charged + card;
        }
        return true;
    }
    case 22: {
        checkCardRequest(r);
        const int n2 = number(in, 75, 2);
        const std::string card = masked(panOf(n2 > 0 ? in.substr(77, std::size_t(n2)) : std::string()));
        body = alter(part(15, 8)) + alter(part(23, 20)) + part(43, 20) + part(63, 12) + card + result +
               fit(v.reference, 12) + std::string(22, ' ') + fit(v.trace, 6) + fit(v.origTrace, 6) + now10() +
               acquirerNumbers + tail;
        if (result == "000" && (s.code + "000").substr(0, 3) == "000") {
            std::lock_guard<std::mutex> lock(mutex_);
            voids_[part(23, 20)] = part(43, 20) + part(63, 12) + card;
        }
        return true;
    }
    case 14: {
        std::string sale, voided = std::string(20, '0');
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (auto it = sales_.find(part(23, 20)); it != sales_.end()) sale = it->second;
            // A void it granted is answered as one.
            if (auto it = voids_.find(part(23, 20)); it != voids_.end()) {
                type = 21;
                voided = it->second.substr(0, 20);
                sale = it->second.substr(20);
            }
        }
        if (sale.empty()) sale = std::string(12, '0') + std::string(20, ' ');
        if (type == 21) {
            body = part(0, 8) + alter(part(23, 20)) + voided + sale + result + fit(v.reference, 12) +
                   std::string(22, ' ') + fit(v.trace, 6) + fit(v.origTrace, 6) + now10() + names + acquirerNumbers +
                   tail;
        } else {
            body = part(0, 8) + alter(part(23, 20)) + sale + result + fit(v.reference, 12) + std::string(22, ' ') +
                   fit(v.trace, 6) + now10();
        }
        return true;
    }
    case 16: {
        checkCardRequest(r);
        const int n2 = number(in, 43, 2);
        const std::string card = masked(panOf(n2 > 0 ? in.substr(45, std::size_t(n2)) : std::string()));
        body = alter(part(15, 8)) + alter(part(23, 20)) + card + result + fit(v.reference, 12) + fit(v.balance, 12) +
               fit(v.trace, 6) + now10();
        return true;
    }
    case 18: body.clear(); return true;
    case 112:
    case 114:
    case 116:
    case 118:
    case 120: {
        // The order query is plain: terminal, merchant, order; the others carry the terminal's packet.
        const bool query = r.type == 114;
        std::string packet;
        if (!query && fullKey && in.size() > 23) {
            const std::string plain = Crypt3Des(*fullKey, in.substr(23), false);
            const int declared = number(r.message, 0, 4) - 88;
            if (declared > 8 && std::size_t(declared) <= plain.size()) packet = plain.substr(0, std::size_t(declared) - 8);
            r.packet = packet;
        }
        FullEncryptionValues f;
        f.terminalId = query ? part(0, 8) : part(15, 8);
        const std::size_t order = query ? 23 : 47;
        f.orderId = (packet + std::string(order + 20, ' ')).substr(order + 4, 16);
        if (query) f.orderId = part(27, 16);
        if (r.type == 118) f.voidOrderId = (packet + std::string(87, ' ')).substr(71, 16);
        const std::size_t amountAt = r.type == 118 ? 87 : 67;
        if (r.type != 116 && !query && digitsAt(packet, amountAt, 12)) f.amount = packet.substr(amountAt, 12);
        // The tracks follow the amount: track 1 behind two digits, then track 2.
        std::size_t t = amountAt + 12;
        if (r.type == 116) t = 75;
        else if (const int n1 = number(packet, t, 2); n1 >= 0) t += 2 + std::size_t(n1);
        if (const int n2 = number(packet, t, 2); n2 > 0) f.cardNo = masked(panOf(packet.substr(t + 2, std::size_t(n2))));
        f.referNo = v.reference;
        f.authNo = v.trace;
        f.voidAuthNo = v.origTrace;
        f.tradeTime = "2026" + now10();
        f.cardOwner = v.cardOwner;
        f.issuer = v.issuer;
        f.acquirer = v.acquirer;
        f.expired = v.expiry;
        f.batch = v.batch;
        f.ylTerm = v.ylTerm;
        f.ylMid = v.ylMid;
        f.authorization = v.authorization;
        f.available = v.balance;
        f.ledger = v.ledger;
        {
            // The query finds only what was granted; the others' grants are its ledger.
            std::lock_guard<std::mutex> lock(mutex_);
            const bool granted = result == "000" && (s.code + "000").substr(0, 3) == "000";
            if (query && !encOrders_.count(f.orderId) && granted) s.code = kNotFound;
            else if ((r.type == 112 || r.type == 118 || r.type == 120) && granted) encOrders_.insert(f.orderId);
        }
        const std::string merchant = query ? part(8, 15) : part(0, 15);
        const std::string terminal = query ? part(0, 8) : part(15, 8);
        const std::string cipher =
            fullKey ? FullEncryptionReplyOf(r.type == 120 ? 113 : r.type + 1, *fullKey, macKey48(), f) : std::string(16, '\0');
        body = alter(merchant) + alter(terminal) + cipher;
        return true;
    }
    default: return false;
    }
}

}  // namespace sim

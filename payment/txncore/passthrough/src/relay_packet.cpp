#include "passthrough/relay_packet.h"

#include <cstdlib>
#include <cstring>

#include "sale/card_packet.h"

namespace txncore::posp {

namespace {

void PutLe32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t Le32(const std::string& in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(i)]);
    return v;
}

void Put(std::string& out, std::size_t at, const std::string& text, std::size_t width) {
    out.replace(at, std::min(text.size(), width), text, 0, std::min(text.size(), width));
}

// Up to the first zero byte of a fixed field.
std::string Field(const std::string& in, std::size_t at, std::size_t width) {
    const std::string f = in.substr(at, width);
    return f.substr(0, f.find('\0'));
}

}  // namespace

int CheckRelayFields(const PospTxnRecord& rec) {
    if (rec.transCode.size() > 4) return 4;
    if (rec.businessCode.size() > 8) return 5;
    if (rec.cupMerchantNo.size() != 15) return 6;
    if (rec.cupTerminalNo.size() != 8) return 7;
    if (rec.merchantNo.size() != 15) return 8;
    if (rec.terminalNo.size() != 8) return 9;
    if (rec.cardNo.size() > 20) return 9;
    if (rec.orderNo && std::strlen(rec.orderNo) > 20) return 10;
    return 0;
}

bool CarriesOrderText(int transType) {
    return transType == 14 || transType == 6;
}

std::string BuildRelayPacket(const PospTxnRecord& rec, std::uint64_t tick, const platform::CalendarTime& now) {
    const int type = std::atoi(rec.transCode.c_str());
    const std::string extra = CarriesOrderText(type) ? rec.orderText : std::string();
    const std::string& data = rec.message;
    std::string p(kRelayHeadSize, '\0');
    PutLe32(p, 0, static_cast<std::uint32_t>(214 + extra.size() + data.size()));
    PutLe32(p, 12, static_cast<std::uint32_t>(202 + extra.size()));
    Put(p, 24, "0025", 4);
    Put(p, 28, sale::Digits(tick, 24), 24);
    Put(p, 52, sale::NowDigits14(now), 14);
    Put(p, 66, "00", 2);
    const std::string typeText = rec.transCode.size() < 4 ? std::string(4 - rec.transCode.size(), '0') + rec.transCode
                                                          : rec.transCode;
    Put(p, 84, typeText, 4);
    Put(p, 88, rec.businessCode, 8);
    Put(p, 96, rec.cupMerchantNo, 15);
    Put(p, 111, rec.cupTerminalNo, 8);
    Put(p, 119, rec.merchantNo, 15);
    Put(p, 134, rec.terminalNo, 8);
    std::string card = rec.cardNo.substr(0, 20);
    card.resize(20, ' ');
    Put(p, 142, card, 20);
    Put(p, 162, rec.orderNo ? std::string(rec.orderNo) : std::string(), 20);
    std::string op = rec.user.size() <= 32 ? rec.user : std::string();
    op.resize(32, ' ');
    Put(p, 182, op, 32);
    PutLe32(p, 214, static_cast<std::uint32_t>(extra.size()));
    p += extra;
    p += data;
    return p;
}

int ReadRelayAnswer(const std::string& packet, const std::string& merchantNo, const std::string& terminalNo,
                    const std::string& businessCode, RelayAnswer& out) {
    out = RelayAnswer{};
    const std::size_t size = packet.size();
    if (size < 4 || std::uint64_t(Le32(packet, 0)) + 4 != size) return -7;
    // The fixed part up to the title's length byte must be there.
    if (size < kAnswerTextsAt + 1) return -7;
    const std::uint32_t l = Le32(packet, 0);
    const std::uint32_t l2 = Le32(packet, 12);
    // The terminal data runs from 16 + L2 to the end; L2 must leave room for it.
    if (std::uint64_t(l2) + 16 > size || l < l2 + 12) return -7;
    std::size_t at = kAnswerTextsAt;
    const auto take = [&](std::size_t lengthBytes, std::string& text) {
        if (at + lengthBytes > size) return false;
        std::size_t n = static_cast<std::uint8_t>(packet[at]);
        if (lengthBytes == 2) n |= std::size_t(static_cast<std::uint8_t>(packet[at + 1])) << 8;
        at += lengthBytes;
        if (n > size - at) return false;
        text.assign(packet, at, n);
        at += n;
        return true;
    };
    if (!take(1, out.title) || !take(2, out.body) || !take(2, out.sign) || !take(2, out.footer)) return -7;
    // The terminal data follows the texts; an L2 that starts it inside them is corrupt.
    if (16 + std::size_t(l2) < at) return -7;
    out.code = Field(packet, 66, 2);
    out.text = Field(packet, 68, 16);
    out.terminalData.assign(packet, 16 + l2, l - l2 - 12);
    if (packet.compare(96, 15, merchantNo, 0, 15) != 0 || merchantNo.size() != 15) return -11;
    if (packet.compare(111, 8, terminalNo, 0, 8) != 0 || terminalNo.size() != 8) return -12;
    const std::size_t bn = std::min<std::size_t>(businessCode.size(), 8);
    if (packet.compare(88, bn, businessCode, 0, bn) != 0) return -13;
    return 0;
}

}  // namespace txncore::posp

#include "prepaid/message.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "codec/conversions.h"
#include "codec/iso_envelope.h"

namespace txncore::prepaid {

namespace {

// The tail a typed card number gets in place of its track data.
constexpr std::uint8_t kTypedTail[10] = {0xD1, 0x56, 0x12, 0x12, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12};
constexpr int kTypedLength = 38;

// The codec's digit value: '=' is 13, anything not hexadecimal 0.
int NibbleOf(char c) {
    return codec::HexDigitValue(c);
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

std::string HexUpper(const std::vector<std::uint8_t>& b) {
    static const char* k = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t c : b) {
        s.push_back(k[c >> 4]);
        s.push_back(k[c & 15]);
    }
    return s;
}

std::string Amount12(std::int64_t fen) {
    char t[16];
    std::snprintf(t, sizeof t, "%012lld", static_cast<long long>(fen));
    return t;
}

bool PinPresent(const std::uint8_t* block) {
    return block && block[0] != 0;
}

}  // namespace

std::vector<std::uint8_t> PackNibbles(const std::string& text) {
    std::vector<std::uint8_t> out((text.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int v = NibbleOf(text[i]);
        out[i / 2] = static_cast<std::uint8_t>(out[i / 2] | (i % 2 ? v : v << 4));
    }
    return out;
}

std::optional<PackedTrack> PackTrack2(const std::string& track2) {
    if (track2.size() < 2 || !Digit(track2[0]) || !Digit(track2[1])) return std::nullopt;
    const int n = (track2[0] - '0') * 10 + (track2[1] - '0');
    return PackedTrack{PackNibbles(track2.substr(2, static_cast<std::size_t>(n))), n};
}

std::optional<PackedTrack> PackTrack3(const std::string& track3) {
    if (track3.size() < 3 || !Digit(track3[0]) || !Digit(track3[1]) || !Digit(track3[2])) return std::nullopt;
    const int n = (track3[0] - '0') * 100 + (track3[1] - '0') * 10 + (track3[2] - '0');
    if (n < 20) return std::nullopt;
    return PackedTrack{PackNibbles(track3.substr(3, static_cast<std::size_t>(n))), n};
}

PackedTrack TypedCardTrack2(const std::string& cardNo) {
    PackedTrack t{PackNibbles(cardNo), kTypedLength};
    t.bytes.insert(t.bytes.end(), std::begin(kTypedTail), std::end(kTypedTail));
    return t;
}

std::string SaleProcessingCode(int requestKind) {
    switch (requestKind) {
        case 8:
            return "020000";
        case 9:
            return "030000";
        case 10:
            return "010000";
        default:
            return "000000";
    }
}

std::string VoidProcessingCode(int requestKind) {
    return requestKind == 12 ? "220000" : "200000";
}

BuildResult BuildPrepaidRequest(const PrepaidInput& in, codec::CIso8583Fields& rq, PrepaidRequest& out) {
    const bool withAmount = in.txn == PrepaidTxn::Sale || in.txn == PrepaidTxn::Void;
    // Refused before anything is built: the low 32 bits would be another amount.
    if (withAmount && (in.amount < 0 || in.amount >= kAmountLimit)) return BuildResult::AmountOutOfRange;
    const bool password = in.txn == PrepaidTxn::Password;
    const int posMode = password ? kPosMode0021 : in.posMode;
    const bool typed = posMode == kPosMode0011 || posMode == kPosMode0012;
    const bool entry21 = password || posMode == kPosMode0021 || posMode == kPosMode0011;

    rq.ClearRequest();
    out = PrepaidRequest{};
    out.messageType = in.txn == PrepaidTxn::Sale || in.txn == PrepaidTxn::Void ? "0200" : "0100";
    rq.SetMessageType(out.messageType.c_str());
    rq.SetFieldText(2, in.cardNo.c_str());
    switch (in.txn) {
        case PrepaidTxn::Sale:
            rq.SetFieldText(3, SaleProcessingCode(in.requestKind).c_str());
            break;
        case PrepaidTxn::Balance:
            rq.SetFieldText(3, "920000");
            break;
        case PrepaidTxn::Password:
            rq.SetFieldText(3, "960000");
            break;
        case PrepaidTxn::Void:
            rq.SetFieldText(3, VoidProcessingCode(in.requestKind).c_str());
            break;
    }
    const std::string amount = Amount12(in.amount);
    if (withAmount) rq.SetFieldText(4, amount.data(), amount.size());
    rq.SetFieldText(11, in.trace.c_str());
    out.f22 = {0x00, static_cast<std::uint8_t>(entry21 ? 0x21 : 0x22)};
    rq.SetFieldData(22, out.f22.data(), 2);
    if (in.txn == PrepaidTxn::Sale || in.txn == PrepaidTxn::Balance) {
        out.f34.assign(20, 0);
        const std::string f34 = ("0000" + in.orderNo).substr(0, 20);
        std::memcpy(out.f34.data(), f34.data(), f34.size());
        rq.SetFieldData(34, out.f34.data(), 20);
    }
    std::optional<PackedTrack> t2 = typed ? std::optional<PackedTrack>(TypedCardTrack2(in.cardNo))
                                          : PackTrack2(in.track2);
    std::optional<PackedTrack> t3 = t2 && !typed ? PackTrack3(in.track3) : std::nullopt;
    if (t2) {
        out.f35 = t2->bytes;
        rq.SetFieldData(35, out.f35.data(), t2->length);
    }
    if (t3) {
        out.f36 = t3->bytes;
        rq.SetFieldData(36, out.f36.data(), t3->length);
    }
    rq.SetFieldText(41, in.termNo.c_str());
    rq.SetFieldText(42, in.merchantNo.c_str());
    if (in.txn == PrepaidTxn::Sale)
        rq.SetFieldText(47, "02");
    else if (in.txn != PrepaidTxn::Void)
        rq.SetFieldText(47, "01");
    if (entry21 && PinPresent(in.pinBlock)) {
        out.f52.assign(in.pinBlock, in.pinBlock + 8);
        rq.SetFieldData(52, out.f52.data(), 8);
    }
    if (in.txn == PrepaidTxn::Sale && in.requestKind == 10) rq.SetFieldText(60, in.transType == 108 ? "0" : "2");
    if (in.txn == PrepaidTxn::Sale) {
        out.f62.assign(in.field62.begin(), in.field62.end());
        rq.SetFieldData(62, out.f62.data(), static_cast<int>(out.f62.size()));
    } else if (in.txn == PrepaidTxn::Password && PinPresent(in.newPinBlock)) {
        out.f62.assign(in.newPinBlock, in.newPinBlock + 8);
        rq.SetFieldData(62, out.f62.data(), 8);
    } else if (in.txn == PrepaidTxn::Void) {
        const std::string ref = in.field62.substr(0, 6);
        out.f62.assign(ref.begin(), ref.end());
        rq.SetFieldData(62, out.f62.data(), static_cast<int>(out.f62.size()));
    }
    rq.SetFieldText(63, in.batch.substr(0, 6).c_str());

    // The text the terminal MACs: card number with its length, the amount, the
    // head of each track's hexadecimal text with its length, the terminal.
    std::string& m = out.macText;
    m = std::to_string(in.cardNo.size()) + in.cardNo;
    if (withAmount) m += amount;
    const bool saleNoCard = in.txn == PrepaidTxn::Sale && in.noCard;
    if (!saleNoCard && t2) {
        m += std::to_string(t2->length) + HexUpper(t2->bytes).substr(0, 18);
        if (t3) {
            char len3[16];
            std::snprintf(len3, sizeof len3, in.txn == PrepaidTxn::Sale ? "%03d" : "%d", t3->length);
            m += len3 + HexUpper(t3->bytes).substr(0, 17);
        }
    }
    m += in.termNo;
    return BuildResult::Ok;
}

std::string ReplyMacText(const PrepaidInput& in) {
    std::string m = std::to_string(in.cardNo.size()) + in.cardNo;
    if (in.txn == PrepaidTxn::Sale || in.txn == PrepaidTxn::Void) m += Amount12(in.amount);
    return m + "00" + in.termNo;
}

bool ReplyMacMatches(const std::uint8_t computed[8], const codec::IsoFieldValue* field64) {
    if (!field64 || !field64->data || field64->held < 4) return false;
    // Eight hexadecimal characters are the first four bytes.
    return std::memcmp(computed, field64->data, 4) == 0;
}

std::vector<std::uint8_t> WrapPrepaidMessage(const std::string& termNo, const std::string& merchantNo,
                                             const std::uint8_t key[8], const char* messageType,
                                             const std::uint8_t* packed, std::size_t packedLength) {
    const std::size_t plain = sizeof kBodyPrefix + packedLength;
    if (!packed || packedLength == 0 || plain > kMaxPlainBody) return {};
    std::vector<std::uint8_t> body(kBodyPrefix, kBodyPrefix + sizeof kBodyPrefix);
    body.insert(body.end(), packed, packed + packedLength);
    std::array<std::uint8_t, 24> block{};
    std::memcpy(block.data(), key, 8);
    codec::CIsoEnvelope env(termNo.c_str(), merchantNo.c_str(), key, kEnvelopeAddress, block.data());
    std::vector<std::uint8_t> frame(plain + 16 + codec::kEnvelopeHeader + codec::kEnvelopePrefix);
    const std::size_t n = env.Wrap(messageType, body.data(), body.size(), true, frame.data(), frame.size());
    explicit_bzero(body.data(), body.size());
    explicit_bzero(block.data(), block.size());
    frame.resize(n);
    return frame;
}

std::vector<std::uint8_t> UnwrapPrepaidReply(const std::uint8_t key[8], const std::uint8_t* frame,
                                             std::size_t length) {
    std::array<std::uint8_t, 24> block{};
    std::memcpy(block.data(), key, 8);
    codec::CIsoEnvelope env("", "", key, kEnvelopeAddress, block.data());
    std::vector<std::uint8_t> plain(length + 8);
    plain.resize(env.Unwrap(frame, length, plain.data(), plain.size()));
    explicit_bzero(block.data(), block.size());
    return plain;
}

std::string DecodeAmount13(const char* t) {
    std::string yuan(t + 1, 10);
    const auto nz = yuan.find_first_not_of('0');
    yuan = nz == std::string::npos ? "0" : yuan.substr(nz);
    return std::string(t[0] == 'C' ? "" : "-") + yuan + "." + std::string(t + 11, 2);
}

BalanceTexts DecodeField54(const std::uint8_t* data, std::size_t length) {
    BalanceTexts b;
    if (!data) return b;
    const char* t = reinterpret_cast<const char*>(data);
    if (length >= 13) b.balance = DecodeAmount13(t);
    if (length >= 26) b.pointsUsed = DecodeAmount13(t + 13);
    if (length >= 39) b.generalPoints = DecodeAmount13(t + 26);
    return b;
}

bool HexTextToBytesChecked(const std::string& text, std::vector<std::uint8_t>& out) {
    out.clear();
    if (text.size() < 2) return false;
    out.reserve(text.size() / 2);
    const auto nibble = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return out.clear(), false;
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return true;
}

}  // namespace txncore::prepaid

#pragma once

// The prepaid-card request message without its peers: the fields of the four
// transactions, the track packing, the text the terminal MACs, the envelope
// frame and the reply's balance field. Nothing here posts or talks to the
// terminal, so every byte can be checked against a golden sample.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codec/iso8583_fields.h"

namespace txncore::prepaid {

enum class PrepaidTxn { Sale, Balance, Password, Void };

// The envelope's header text and the six bytes in front of every plain body.
inline constexpr const char* kEnvelopeAddress = "0080";
inline constexpr std::uint8_t kBodyPrefix[6] = {0x60, 0x22, 0x00, 0x80, 0x00, 0x00};
// What field 4 and "OrderPrice" can carry: the low 32 bits of the fen.
inline constexpr std::int64_t kAmountLimit = std::int64_t{1} << 32;
inline constexpr std::size_t kMaxPlainBody = 999;  // the header's three digits

// POS modes of the sale parameters as the system-parameter reader keeps them.
inline constexpr int kPosMode0021 = 0, kPosMode0022 = 1, kPosMode0011 = 2, kPosMode0012 = 3;

// A track packed for fields 35 and 36: the bytes and the length the prefix carries.
struct PackedTrack {
    std::vector<std::uint8_t> bytes;
    int length = 0;
};
// Characters two to a byte as hexadecimal digit values, '=' as 13, anything
// else as 0; an odd last character fills a high nibble.
std::vector<std::uint8_t> PackNibbles(const std::string& text);
// Track 2 begins with its length in two digits; nullopt when they are not digits.
std::optional<PackedTrack> PackTrack2(const std::string& track2);
// Track 3 begins with three digits; nullopt unless they are digits and say 20 or more.
std::optional<PackedTrack> PackTrack3(const std::string& track3);
// A typed card number with the fixed track-2 tail, declared length 38.
PackedTrack TypedCardTrack2(const std::string& cardNo);

std::string SaleProcessingCode(int requestKind);
std::string VoidProcessingCode(int requestKind);

// Everything one request carries, as the flows gathered it.
struct PrepaidInput {
    PrepaidTxn txn = PrepaidTxn::Sale;
    int requestKind = 0;
    std::uint32_t transType = 0;
    int posMode = kPosMode0021;
    bool noCard = false;
    std::string cardNo;  // clear
    std::string track2, track3;
    std::string orderNo;  // GBK
    std::int64_t amount = 0;
    std::string trace;  // six digits
    std::string termNo, merchantNo, batch;
    const std::uint8_t* pinBlock = nullptr;     // 8 bytes
    const std::uint8_t* newPinBlock = nullptr;  // 8 bytes, password change
    std::string field62;                        // sale: the caller's JSON text; void: its reference
};

// The request as built: the bytes the fields refer to, and the MAC text.
struct PrepaidRequest {
    std::string messageType;
    std::string macText;
    std::vector<std::uint8_t> f22, f34, f35, f36, f52, f62;
};

enum class [[nodiscard]] BuildResult { Ok, AmountOutOfRange };

// Sets every field but 64 on `rq` (cleared first) and assembles the MAC text.
// The fields refer to `out`, which must outlive the pack.
BuildResult BuildPrepaidRequest(const PrepaidInput& in, codec::CIso8583Fields& rq, PrepaidRequest& out);

// L P [A] "00" TID: what the terminal MACs to check a reply.
std::string ReplyMacText(const PrepaidInput& in);

// The first 8 characters of the hexadecimal texts agree (a reply without
// field 64 never does).
bool ReplyMacMatches(const std::uint8_t computed[8], const codec::IsoFieldValue* field64);

// The 51-byte header and the enciphered body around a packed message (the body
// prefix is put in front here). Empty when the plain body exceeds 999 bytes.
std::vector<std::uint8_t> WrapPrepaidMessage(const std::string& termNo, const std::string& merchantNo,
                                             const std::uint8_t key[8], const char* messageType,
                                             const std::uint8_t* packed, std::size_t packedLength);
// The plain body of a reply frame (header stripped, deciphered); empty when the
// frame is no longer than its header. The ISO 8583 reply starts at byte 6.
std::vector<std::uint8_t> UnwrapPrepaidReply(const std::uint8_t key[8], const std::uint8_t* frame,
                                             std::size_t length);

// One 13-character amount of field 54 as text: C000000012345 gives "123.45",
// any other sign character a negative value.
std::string DecodeAmount13(const char* thirteen);
// Balance, points used and general points; an amount the field does not reach stays empty.
struct BalanceTexts {
    std::string balance, pointsUsed, generalPoints;
};
BalanceTexts DecodeField54(const std::uint8_t* data, std::size_t length);

// Hexadecimal pairs to bytes: false for no text or fewer than two characters,
// or a non-hexadecimal character in the even part; an odd last character is ignored.
bool HexTextToBytesChecked(const std::string& text, std::vector<std::uint8_t>& out);

}  // namespace txncore::prepaid

#pragma once

// Pieces shared by the card-road requests: the 65-byte inner packet header,
// hexadecimal text, the JSON writer and reader, fixed-width number texts.

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

#include "sale/host.h"
#include "txncore/utilities.h"

namespace txncore::sale {

inline constexpr std::size_t kHeaderSize = 65;

// Length (4 digits), tick (24), message code (4), YYYYMMDDhhmmss, "000", record
// kind (2), terminal type (4), software version (4), six NUL bytes.
std::string CardHeader(int totalLength, std::uint32_t tick, const std::string& code, const char* kind,
                       const TermIdentityEx& id, const platform::CalendarTime& now);
std::string NowDigits14(const platform::CalendarTime& t);
// "YYYY-MM-DD hh:mm:ss"
std::string DataTimeText(const platform::CalendarTime& t);
std::string Digits(std::uint64_t value, int width);
// The amount as the requests carry it: its low 32 bits, 12 digits.
std::string AmountDigits(std::int64_t fen);

std::string ToHex(const std::string& bytes);
// Whole text as pairs of hexadecimal digits; nullopt otherwise.
std::optional<std::string> FromHex(const std::string& text);

// Compact JSON: members in ascending order, GBK bytes unchanged, one line feed.
std::string WriteJson(const Json::Value& v);
std::optional<Json::Value> ParseJson(const std::string& text);
// A member's text; missing, null or not text reads as absent.
std::optional<std::string> Member(const Json::Value& v, const char* name);
std::string MemberOrEmpty(const Json::Value& v, const char* name);

std::string WideToGbkText(const std::u16string& w);
// A caller's GBK text (null reads as empty) as the records keep it.
std::u16string GbkToWideText(const char* gbk);
// The order number right-aligned in 20 '0'; a longer one gives its first 20.
std::string OrderField20(const std::string& gbkOrder);
std::string TermNo(const TermIdentityEx& id);  // up to 8 characters

// The request head every card request carries.
Json::Value AppHead(SaleHost& host, const char* transType, const std::string& serial);

// The plain road's inner packet: the terminal's MAC over the body's first
// `macLength` bytes appended (and kept in ctx.mac), the header of message
// `code` in front. The body, which carries tracks and the PIN block, is wiped.
std::string MacedCardPacket(SaleHost& host, const TermIdentityEx& id, SaleContext& ctx, std::string& body,
                            std::size_t macLength, const char* code);

// What a card request to the front end carries beside its head.
struct CardRequestFields {
    const std::string& institutionNo;
    const std::string& packet;  // the inner packet, sent as hexadecimal
    const std::string& merchantNo;
    const std::string& orderNo;
    const std::string& price;  // 12 digits, or the pass-through text
    const std::string& termNo;
};
// The request: head, the fields, empty order date and time, currency "156".
Json::Value CardRequest(SaleHost& host, const char* transType, const std::string& serial,
                        const CardRequestFields& f);

// A reply's refusal: "<what>错误码" and the RetCode, with "--" and the
// RetMessage when there is one; nullopt when RetCode is absent or "00".
std::optional<std::string> RetCodeRefusal(const Json::Value& reply, const std::string& what);

// A reply field without the blanks, NUL and 0xFF bytes at either end.
std::string TrimmedField(const std::string& reply, std::size_t at, std::size_t len);

// Copies at most the field's width - 1 bytes of a slice of the reply.
template <std::size_t N>
void CopySlice(char (&field)[N], const std::string& from, std::size_t at, std::size_t len) {
    std::string s = at < from.size() ? from.substr(at, len) : std::string();
    CopyFixed(field, s);
}

// The checks of a void's or balance query's reply after its RetCode: the echoed
// serial, institution and merchant numbers, then the inner packet (hexadecimal,
// length prefix, message type, host answer "000"). `trade` names the trade in
// the error texts. A host refusal keeps its code and text in the context and
// clears the day's sign-in. 1 accepted; else the failing check's code.
int CheckPacketReply(SaleHost& host, const Json::Value& v, const std::string& serial,
                     const std::string& instNo, const std::string& merch, const char* trade,
                     const char* messageType, bool enc, SaleContext& ctx, std::string& reply);

}  // namespace txncore::sale

#pragma once

// Front-end exchanges of the payment core: one HTTP POST of a JSON text and one
// JSON text back, optionally sealed in the "1111" envelope; the request head,
// the serial number, the address and the card-road inner packet.

#include <json/value.h>

#include <cstddef>
#include <string>

namespace txncore {

struct TermIdentityEx;

// Results of PostToFrontEnd.
inline constexpr int kPostOk = 1;
inline constexpr int kPostCannotConnect = -1;  // CURLE_COULDNT_CONNECT
inline constexpr int kPostAccessDenied = -2;   // CURLE_REMOTE_ACCESS_DENIED
inline constexpr int kPostHttpError = -3;      // CURLE_HTTP_RETURNED_ERROR
inline constexpr int kPostFailed = -5;         // any other failure (time-out, reset ...)
inline constexpr int kPostNoClient = -20;      // no HTTP client handle

// Posts `request` unchanged (no header of its own) under the posting lock and
// appends the reply body to `reply`. The HTTP status plays no part. The address
// may be http or https (certificates checked).
int PostToFrontEnd(int timeoutSeconds, const char* url, const char* request, std::string& reply);

// The envelope: "1111" and the upper-case hex of the two-key triple-DES ECB
// encryption of the text zero-padded to whole blocks. The key is the setting
// "EnvelopeKey" of the settings store (32 hex digits) or its default.
std::string EnvelopeKeyHex();
// 1 sealed; -1 no usable key.
int EncryptEnvelope(const std::string& json, std::string& out);
// 1 opened (up to the first zero byte); -3 not an envelope ("1111" missing,
// odd or non-hex digits); -1 no usable key.
int DecryptEnvelope(const std::string& envelope, std::string& out);

// Env_info "url", or the default address (stored when the row is empty).
std::string GetFrontEndUrl();
// Env_info "SerialNo": the six digits to use now; the next one is stored
// ("000001" on an empty store and after 999999). Drawn under a lock.
std::string NextSerialNo();
// Local date and time as 14 digits, no terminator.
void FormatNowDigits(char out[14]);
// "2015-03-05 14:05:09" for "AppHead"."DataTime".
std::string DataTimeText();

// "AppHead" with TransType, a fresh SerialNo, DataTime, HardVer and SoftVer.
// Roads that send "UserNmae" add it themselves.
Json::Value RequestHead(const char* transType);

// The compact form of a request: members sorted, no blanks, GBK passed through,
// one line feed at the end.
std::string WriteRequestText(const Json::Value& request);

enum class ExchangeStatus {
    Ok = 0,
    PostFailed,    // postResult tells why; nothing usable arrived
    NotEnveloped,  // a sealed request got an answer that is not an envelope
    NotJson,       // the (opened) answer is not a JSON object
    EchoMismatch,  // SerialNo, CYInstNo or CYMerchNo not as sent
};

struct FrontEndExchange {
    int postResult = 0;  // PostToFrontEnd's result
    ExchangeStatus status = ExchangeStatus::PostFailed;
    std::string body;  // the reply body as received
    std::string text;  // the reply JSON text (opened when sealed)
    Json::Value reply;
    std::string error;  // what went wrong, for the log (GBK)
    bool ok() const { return status == ExchangeStatus::Ok; }
};

struct ExchangeOptions {
    bool sealed = false;    // "1111" envelope both ways
    bool checkEcho = true;  // reply must echo AppHead.SerialNo, CYInstNo, CYMerchNo
};

// Writes the request, posts it (sealed when asked), opens and parses the reply
// and matches it to the request: its "AppHead"."SerialNo" and, where the
// request has them, "CYInstNo" and "CYMerchNo" must come back unchanged.
FrontEndExchange ExchangeWithFrontEnd(const std::string& url, const Json::Value& request, int timeoutSeconds,
                                      ExchangeOptions options = {});

// "RetCode" other than "00" (when present): true, with the code and
// "RetMessage" (empty when absent).
bool RetCodeFailed(const Json::Value& reply, std::string* code = nullptr, std::string* message = nullptr);

// The card-road inner packet: 4 length digits, the 65-byte header (length,
// 24-digit tick, message code, YYYYMMDDhhmmss, "000", record kind, terminal
// type and software version from the identity block, six NUL bytes) and the
// body. Both length fields give the packet's length less 4.
inline constexpr std::size_t kCardHeaderSize = 65;
std::string CardPacket(const char* messageCode, const char* recordKind, const TermIdentityEx& identity,
                       const std::string& body);

// Bytes as upper-case hex for "TransDataReq"; hex back to bytes for
// "TransDataRsp" (false for an odd length or a non-hex digit).
std::string ToHexUpper(const std::string& bytes);
bool FromHex(const std::string& hex, std::string& bytes);

}  // namespace txncore

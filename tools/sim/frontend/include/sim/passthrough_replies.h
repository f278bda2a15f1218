#pragma once

// The pass-through road's exchanges as the simulated front end serves them:
// the 4001 relay (the terminal's packet in, an answer with receipt texts and
// terminal data out) and the 3003 T+0 query.

#include <json/value.h>

#include <cstdint>
#include <string>

namespace sim {

// The fields of a 4001 request packet (TransDataReq decoded).
struct RelayRequest {
    bool ok = false;  // long enough and its length fields agree
    std::uint32_t length = 0, length2 = 0;
    std::string tick, dateTime, transType, businessCode, cupMerchantNo, cupTerminalNo, merchantNo,
        terminalNo, cardNo, orderNo, operatorName;
    std::string extraText, terminalData;
};
RelayRequest decodeRelayRequest(const std::string& packet);

// What a 4001 answer carries. By default the request's business code,
// merchant and terminal numbers come back, with code "00".
struct RelayAnswerSpec {
    std::string code = "00";
    std::string text = "SIM OK";
    std::string businessCode, merchantNo, terminalNo;  // empty: echo the request
    std::string title, body, sign, footer;
    std::string terminalData;
    // Spoil the frame: add to the length field, or to the body's length.
    int lengthSkew = 0;
    int bodyLengthSkew = 0;
};
std::string relayAnswerPacket(const RelayRequest& request, const RelayAnswerSpec& spec);

// The default 4001 reply: receipt texts of a sale and the terminal data
// answered as "FE<" + the terminal's data + ">".
Json::Value reply4001(const Json::Value& message, const RelayAnswerSpec* spec = nullptr);

// The print state ("0000", "0100", ...) of a 3001 print-state upload packet,
// empty when the packet is not one.
std::string printStateOf(const std::string& packet);

// A 3003 reply packet: length prefix, the request's tick, "0030", now, the
// result code and its 16-character text, then the T+0 data.
std::string t0ReplyPacket(const std::string& request, const std::string& code, const std::string& text,
                          const std::string& data);
Json::Value reply3003(const Json::Value& message);
// Upper-case hexadecimal of bytes and back (empty for text that is not hex).
std::string encodeHex(const std::string& bytes);
std::string decodeHex(const std::string& hex);

// The T+0 data of the default reply, in the counted fields the client cuts:
// flag (T+0 not open), two amounts in fen, a text of 8, its code, no fee tip,
// the closing code.
inline constexpr const char* kT0Data = "0" "000000000060" "000050000000" "008" "T0 ready" "01" "000" "00";

}  // namespace sim

#pragma once
// The front-end host's messages on the wire: the 65-byte text header and its
// stamping, the two framings, the "mk_encrpt" envelope and the reply wait.

#include <chrono>
#include <cstdint>
#include <functional>

#include "hostlink/trade_state.h"

namespace brisko {

inline constexpr int kRequestHeader = 65;
inline constexpr int kRequestBodyMax = 1027;
inline constexpr int kReplyBodyMax = 1024;

// Ter_information names of the keys shared with the front end; there is no
// built-in value: unset, an enciphered exchange is refused.
inline constexpr const char* kHostEnvelopeKeyParam = "HostEnvelopeKey";  // 32 hex digits
inline constexpr const char* kIsoEnvelopeKeyParam = "IsoEnvelopeKey";    // 16 hex digits

// Wipes the envelope key the trade holds; the next enciphered frame reads it
// from the store again. Called when a trade begins and ends.
void ForgetHostKey(TradeState& t);

void StampRequestSerial(TradeState& t);
void StampRequestTime(TradeState& t);
void FormatRequestTime(char* out);  // 14 characters, no terminator

// The length written in the frame's prefix; 0 without a connected client, -1
// when the socket did not take the frame, -3 for a request that cannot be sent
// (a body over 1027 bytes, an enciphered type without its key).
int sendtcpdata(TradeState& t);
int SendPlainHostFrame(TradeState& t, int len);

// 1 a reply was read into the reply fields, 0 no whole reply yet (a reply to
// another request is dropped), -1 a frame that can never be a reply (taken out).
int DecryptHostReply(TradeState& t);
// 1 a two-byte frame with a body is in IsoReply, 0 none yet, -1 a frame over the buffer.
int readtcpxdata(TradeState& t);

enum class HostWait { Reply, Deadline, Refused, Stopped };
// Tests shrink the reply waits of the hosts and the terminal (1 as shipped),
// so that a peer that never answers costs a fraction of the shipped wait
// (never below a second).
void SetReplyWaitScale(double scale);
std::uint32_t ScaledReplyWaitMs(std::uint32_t ms);
// Calls the reader as soon as bytes come from the host through t.tcp, and at
// least every 100 ms, until it gives 1 or -1, the period passes or the trade
// stops (a stop is seen within 10 ms).
HostWait WaitReply(TradeState& t, std::chrono::milliseconds period, const std::function<int()>& reader);

// One enveloped ISO 8583 exchange over two-byte frames through t.pos: the
// request of the given type and fields (number, text) is packed behind 60 22
// 00 80 00 00, wrapped enciphered, sent, and the reply unpacked into
// t.pos->Reply(). 0 a reply was read, -2 no reply (time-out, stop, a frame
// that is no reply), -3 a local failure (no ISO envelope key, a field that
// does not pack, no connected client).
struct IsoFieldText {
    int field;
    const char* text;
};
int IsoExchange(TradeState& t, const char* msgType, std::initializer_list<IsoFieldText> fields,
                std::chrono::milliseconds period);

// The pieces of that exchange for messages with byte fields: the envelope
// (fresh: built anew from the trade's numbers; false when the key is unset),
// then the request already set on t.pos->Request() packed, sent and, with
// awaitReply, its reply unpacked.
enum class IsoSend { Reply, Local, NoReply, Unreadable };
bool IsoEnvelopeReady(TradeState& t, bool fresh);
IsoSend IsoSendRequest(TradeState& t, const char* msgType, std::chrono::milliseconds period, bool awaitReply);

}  // namespace brisko

#pragma once
// The members of the control's trade state that the host link reads and
// writes, kept in one record so the host link is tested before the control
// exists; the control embeds it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "codec/conversions.h"
#include "codec/iso_envelope.h"
#include "crypto/des.h"
#include "hostlink/host_socket.h"
#include "platform/event.h"

namespace txncore {
class CLocalParamDb;
}

namespace brisko {

// The terminal's MAC command (plain mode 0, full-encryption mode 1): computes the
// MAC of the data and leaves it in MacText as hex; 1 when it did. The terminal
// link fills this in; until then a test stands in.
using MacCommand = std::function<int(int mode, const std::uint8_t* data, int len)>;

struct TradeState {
    txncore::CLocalParamDb* store = nullptr;  // brisko.sqlite, opened by the worker

    // Order and terminal data the messages carry.
    codec::WideString ManualCardNo;
    std::int64_t Amount = 0;  // fen
    codec::WideString TerminalNo;
    char Track2Data[128] = {};  // two length digits, then the track
    char Track3Data[256] = {};  // three length digits, then the track
    char MacText[64] = {};      // the terminal's last MAC, hex
    char BatchNo[10] = {};
    int PosMode = 0;

    // Set by the browser's thread to stop the trade; the reply wait sees it within 10 ms.
    std::atomic<int> m_exit{0};
    platform::Event stopEvent;

    // The front-end link: the client, the text request and its reply fields.
    std::unique_ptr<CHostSocket> tcp;
    std::uint8_t RequestBlock[1092] = {};
    std::uint32_t MessageCounter = 0;
    char SavedSerial[24] = {};
    int ReplyLength = 0;
    int ReplyLengthField = 0;
    char ReplySerial[24] = {};
    int ReplyType = 0;
    char ReplyTime[16] = {};
    int ReplyStatus = 0;
    char ReplyCodeText[4] = {};
    char ReplyMessage[17] = {};
    std::uint8_t ReplyBody[1024] = {};
    // The body of the last two-byte frame taken.
    std::uint8_t IsoReply[4096] = {};
    int IsoReplyLength = 0;
    int WaitTimeout = 100000;  // ms
    // The front end's envelope key as its triple-DES schedule, read from the
    // store once per trade (ForgetHostKey wipes it).
    std::unique_ptr<crypto::DesTripleKey> HostCipher;

    // The ISO envelope shared by the control's two-byte exchanges, made on first use.
    std::unique_ptr<codec::CIsoEnvelope> pos;
    codec::WideString Account;  // merchant number

    MacCommand macCommand;

    // Stops the trade: the reply wait returns within 10 ms.
    void Stop() {
        m_exit = 1;
        stopEvent.Set();
    }
};

}  // namespace brisko

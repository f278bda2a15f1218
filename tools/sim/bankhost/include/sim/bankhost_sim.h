#pragma once
// The cashier control's front-end host on 127.0.0.1 for tests and the demo:
// text frames, plain or under the triple-DES envelope, and two-byte frames
// carrying enveloped ISO 8583 messages, told apart by the first byte and
// answered as scripted per type. Written from the wire format alone: it shares
// no code with the control.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/bankhost_iso.h"

namespace sim {

// How an answer goes wrong on the wire.
enum class BankHostFault {
    None,
    Close,     // hang up instead of answering
    Split,     // the answer in two segments, a pause between
    Merged,    // text: an answer under another serial and the answer in one segment;
               // two-byte: an empty frame and the answer in one segment
    Oversize,  // a length prefix larger than any client buffer, then a few bytes
    Cut,       // the answer's first `cutAfter` bytes, then hang up
    Garbled,   // a run of the answer's bytes overwritten, its length kept
    Twice,     // the answer, then the same bytes again
};

struct BankHostScript {
    std::string code = "000";  // three characters
    bool silent = false;       // no answer at all
    bool otherSerial = false;  // answer under another serial first
    std::chrono::milliseconds delay{0};
    BankHostFault fault = BankHostFault::None;
    std::size_t cutAfter = 0;         // BankHostFault::Cut
    int replyType = 0;                // another reply type (0014 may be answered 0021)
    std::optional<std::string> body;  // instead of the type's own answer body
    bool fullEncryption = false;      // 0010: answer 0111 with the 48-byte key form
    std::string verdict = "00000001";  // 0101: "00000001" permitted, "00000002" refused
    bool echoFault = false;            // 0010, 0101: the echoed numbers come back altered
    std::string result = "000";        // card replies: the body's result code ("051" refused)
    std::optional<std::string> amount;  // plain sale replies: this amount text instead of the request's
};

// The voucher values of the card replies.
struct BankHostCardValues {
    std::string reference = "SIM000000042", trace = "000042", origTrace = "000041";
    std::string cardOwner = "ZHANG/SAN", ylTerm = "87654321", ylMid = "898765432109876", authorization = "AZ0001";
    std::string expiry = "2512", batch = "000123", issuer = "SIM ISSUER BANK", acquirer = "SIM ACQUIRER BANK";
    std::string balance = "000000012345";  // fen
    std::string ledger = "000000020000";   // full-encryption balance: ledger beside the balance
};

struct BankHostRequest {
    int type = 0;
    std::string serial;  // 24 digits
    std::string message;  // the whole message, header included
    bool enciphered = false;
    // Plain card requests (0012, 0016, 0019, 0022, 0024): whether the MAC
    // holds under the sign-on's MAC key, and the PIN its block carries.
    std::optional<bool> macValid;
    std::string pin;
    // Full-encryption requests: the packet the terminal enciphered.
    std::string packet;
    // The answer as the host gave it: the header's code when that is not
    // "000", else the card reply body's result code ("000" approved; empty
    // for a scripted body), and whether it went out whole (not cut, garbled
    // or hung up on). Empty and false while unanswered.
    std::string answerResult;
    bool answerWhole = false;
};

struct BankHostIsoScript {
    std::string code = "00";          // field 39; empty: no field 39
    std::map<int, std::string> set;   // reply fields from text, over the defaults
    std::vector<int> drop;            // reply fields left out
    bool silent = false;
    std::chrono::milliseconds delay{0};
    BankHostFault fault = BankHostFault::None;
    bool garbled = false;             // a body that does not decipher to a message
    bool echoFault = false;           // the echoed trace (11) and terminal (41) come back altered
};

struct BankHostIsoRequest {
    iso::Envelope envelope;
    std::string tpdu;  // the 6 bytes in front of the message
    iso::Message message;
};

class BankHostSim {
public:
    // The test keys the sign-ons hand out (test data, never a product default).
    static constexpr const char* kSignOnKeys24 = "1A2B3C4D5E6F70819203A4B5C6D7E8F90112233445566778";
    static const std::string& SignOnKeys48();
    static constexpr const char* kIsoWorkingKeys = "0123456789ABCDEFFEDCBA98765432100011223344556677";
    static constexpr const char* kPermitCode = "PERMIT01";

    // address: another loopback address than 127.0.0.1 (a fixed port per test that way).
    explicit BankHostSim(const std::array<std::uint8_t, 16>& key, std::uint16_t port = 0,
                         const char* address = nullptr);
    ~BankHostSim();
    BankHostSim(const BankHostSim&) = delete;
    BankHostSim& operator=(const BankHostSim&) = delete;

    std::uint16_t port() const { return port_; }
    void script(int type, const BankHostScript& s);
    std::vector<BankHostRequest> requests() const;

    // The full-encryption key the terminal shares: the full-encryption
    // requests are deciphered and answered with reply ciphers under it.
    void setFullEncryptionKey(const std::array<std::uint8_t, 16>& key);
    void setCardValues(const BankHostCardValues& v);

    // The ISO envelope's single-DES key; two-byte frames are not answered without one.
    void setIsoKey(const std::array<std::uint8_t, 8>& key);
    // Per message type ("0800", "0100", "0200").
    void scriptIso(const std::string& type, const BankHostIsoScript& s);
    std::vector<BankHostIsoRequest> isoRequests() const;

    // The envelope's cipher, also for tests that check the wire.
    static std::string Crypt3Des(const std::array<std::uint8_t, 16>& key, const std::string& in, bool encrypt);
    // A full-encryption reply body as the terminal deciphers it: the record
    // (the values at the positions the voucher's layout codes name) zero-filled
    // to whole blocks, its X9.9 MAC under mak, two-key triple DES (ECB) under
    // key. The records of each reply type: sim/bankhost_cipher.h.
    static std::string FullEncryptionReply(const std::array<std::uint8_t, 16>& key,
                                           const std::array<std::uint8_t, 8>& mak, const std::string& record);

    // X9.9 MAC (single DES, CBC from zero, zero fill).
    static std::string MacX99(const std::array<std::uint8_t, 8>& key, const std::string& data);

private:
    void serve();
    // The card request's checks and its reply body; false when it is no card request.
    bool cardReply(BankHostRequest& r, BankHostScript& s, int& type, std::string& body);
    void checkCardRequest(BankHostRequest& r);
    // false: the connection is to be closed
    bool answer(int conn, const BankHostRequest& r);
    bool answerIso(int conn, const std::string& frame);
    bool sendAnswer(int conn, const std::string& frame, BankHostFault fault, const std::string& merged,
                    std::size_t cutAfter);

    std::array<std::uint8_t, 16> key_;
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<int, BankHostScript> scripts_;
    std::vector<BankHostRequest> requests_;
    std::optional<std::array<std::uint8_t, 8>> isoKey_;
    std::map<std::string, BankHostIsoScript> isoScripts_;
    std::vector<BankHostIsoRequest> isoRequests_;
    std::optional<std::array<std::uint8_t, 16>> fullKey_;
    BankHostCardValues cardValues_;
    std::map<std::string, std::string> sales_;  // order field -> amount charged (12) and card number (20) approved
    std::map<std::string, std::string> voids_;  // the void's order field -> the voided sale's order field (20),
                                                // amount (12) and card number (20), granted
    std::set<std::string> encOrders_;           // full-encryption sales and voids granted, by their order (16)
    std::thread thread_;
};

}  // namespace sim

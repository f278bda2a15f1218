#pragma once

// The payment-terminal simulator: a PIN pad (plain frame), a Landi terminal
// (tag frame), a dial-up terminal or a customer display on a pseudo-terminal.
// Everything it holds - keys, cards, PINs - is test data.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

// Combined: a terminal that answers plain frames and Landi tag frames on one
// port (the prepaid road talks plain, the offline commands tag frames).
enum class Protocol { Plain, Landi, Dpos, Display, Combined };

// Test card: tracks as the card carries them (track 2 "6222...=2512...").
struct TestCard {
    std::string track1;
    std::string track2 = "6222021234567890123=25121010000012300";  // 37 characters
    std::string track3;
    char kind = '0';  // card kind of the 1056 reply ('1' IC)
    Bytes icHead = {0x9F, 0x26, 0x08};
    Bytes icData = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    std::string pin = "123456";
    std::string cardNo20 = "6222021234567890123 ";  // the 1106 reply's 20 characters
};

// Identity the terminal reports to the 1001 exchanges.
struct TestIdentity {
    bool long1304 = false;  // answer 1304 with feature codes instead of 1002
    std::string termNo = "12345678";
    std::string version = "0102";
    std::string type = "0005";
    Bytes hdFte = {0x01, 0x00};
    Bytes biFte = {0x00, 0x06};
    Bytes apFte = {0x00, 0x81};
    std::string equName = "SIMPAD";
    // Landi only.
    std::string sequence = "SEQ0001";
    std::string posVersion = "V1.0";
    std::string posCompany = "SIMCO";
    std::uint8_t trIndex = 0x05;
};

// Dial-up terminal: identity and the answer to 1203.
struct TestDpos {
    bool reply1302 = false;
    std::string merchant = "123456789012345";
    std::string termNo = "87654321";
    std::string version = "0201";
    std::string field = "ABCDEF";
    std::string zeros = "0000";
    std::string deviceType = "0007";
    std::string status = "00";
    std::string responseCode = "00";
};

// One scripted reaction, consumed by the next request with its code
// (plain and dial-up: the 4-digit code; Landi: the "<msgType" value).
// Named apart from the front-end simulator's sim::Script: tests link both
// kits, and two classes of one name would share one inline constructor.
struct TerminalScript {
    std::string status;        // reply with this status / "<Result" instead of the normal one
    bool silent = false;       // no answer at all
    bool garble = false;       // corrupt one byte of the answer (check byte, CRC)
    bool truncate = false;     // send only part of the answer
    std::optional<std::size_t> cutAfter;  // send only the answer's first N bytes
    bool twice = false;                   // send the answer, then the same bytes again
    std::string replyCode;     // another reply code / "<msgType"
    int delayMs = 0;           // answer late
    std::optional<Bytes> raw;  // exactly these bytes instead
    std::map<std::string, std::optional<Bytes>> tags;  // Landi: set (value) or drop (nullopt) reply tags
    std::optional<Bytes> data;  // plain: reply data after the status instead of the normal data
};
using Script = TerminalScript;

// One answer of the terminal to the pass-through command 9003: the control
// value (3 ends the run), the type it returns, the data it hands the front
// end, echo faults and its result code (1 to 20 are the terminal's refusals).
struct PassThroughStep {
    std::uint8_t control = 3;
    std::string transType;                     // empty: the request's
    std::optional<std::string> terminalData;   // "<ComMsg"; nullopt: the request's echoed
    std::optional<std::string> orderNo;        // another order number than asked
    std::optional<std::string> auth;           // the authorisation code answered
    std::string upRes;                         // UnionPay answer code ("00" success)
    int result = 0;                            // 0: "00"; else the "<Result" code
    std::map<std::string, std::string> extra;  // further reply tags ("<ReferNo", "<BatchNo", ...)
};
TerminalScript passThroughAnswer(const PassThroughStep& step);

// A fault script from its text form, as the simulator program takes it:
// "silent", "garble", "truncate", "cut=<bytes>", "twice", "delay=<ms>",
// "status=<text>", joined by ','. nullopt when a part is not understood.
std::optional<TerminalScript> parseTerminalFault(const std::string& text);

struct Received {
    Protocol protocol;
    Bytes bytes;
    bool valid;        // framing, check byte or CRC and fields all right
    std::string code;  // command code or "<msgType"
    std::chrono::steady_clock::time_point at;
};

class TerminalSim {
public:
    explicit TerminalSim(Protocol p);
    ~TerminalSim();
    TerminalSim(const TerminalSim&) = delete;
    TerminalSim& operator=(const TerminalSim&) = delete;

    // Path of the pty slave that the link library opens.
    const std::string& devicePath() const { return slavePath_; }
    Protocol protocol() const { return protocol_; }

    void setCard(const TestCard& c);
    void setIdentity(const TestIdentity& i);
    void setDpos(const TestDpos& d);
    void setKeyMaterial(const Bytes& k);       // 8 bytes the host XORs with the control text
    void setTypedInput(const std::string& s);  // cardholder input to 1030 / 1121
    void setIdentityData(const std::string& kind2, const std::string& data);  // 1033
    void setDeaf(bool deaf);  // reads and records, never answers
    // Dial-up frames come as over USB: no check byte either way.
    void setUsbFrames(bool usb);
    // With a 16-byte key the full-encryption voucher 1113 is deciphered (the
    // reply body ends in the cipher whose length the frame gives),
    // MAC-checked and printed with its layout codes filled, the enciphered
    // display 1115 likewise shown (00, 01 a code it cannot fill or a frame it
    // cannot read, 06 the MAC fails); and the pack command 1109 fills every marker it knows
    // ("|tr008", "|mn012", "|t1xxx", "|t2xxx", "|t3xxx", "|pb008", the typed
    // "|Z" codes), appends the MAC and answers the packet enciphered under
    // two-key triple DES (ECB, zero fill) behind its length as four digits.
    void setFullEncryptionKey(const Bytes& key16);
    // Pass-through commands (9003) answered as a terminal runs a sale: the
    // run's first command (control 1) with control 2 and the terminal's
    // packet for the host, a later one with control 3 and UnionPay success.
    // Off: the request's control comes back. Scripts still apply on top.
    void setPassThroughRun(bool on);
    // PINs the next PIN requests take, one each, before the card's own.
    void queuePins(const std::vector<std::string>& pins);
    void script(const std::string& code, Script s);

    std::vector<Received> frames() const;
    std::vector<Received> framesWith(const std::string& code) const;
    Bytes rawReceived() const;  // every byte, in order (the customer display)
    // The customer display's state from the ESC commands received: the status
    // lamp (ESC s n; -1 before any) and the amount shown (ESC Q A text CR).
    int displayLamp() const;
    std::string displayAmount() const;
    void clear();
    // Drops the scripts not yet used.
    void clearScripts();
    // Waits until `n` frames have been received or the time-out passes.
    bool waitFrames(std::size_t n, std::chrono::milliseconds timeout) const;

    // Sends an unasked keep-alive frame 1298 (plain).
    void sendKeepAlive();
    // Writes raw bytes to the host.
    void sendRaw(const Bytes& b);

    // What the terminal computed, for the tests' comparisons.
    Bytes lastPinBlock() const;
    Bytes expectedMac(const Bytes& data) const;
    Bytes storedKeyBlock() const;
    std::vector<std::string> printed() const;
    // The four lines of each enciphered display (1115) shown, codes filled.
    std::vector<std::vector<std::string>> tips() const;
    std::map<std::string, Bytes> lastRequestTags() const;  // Landi: the tags of the last request
    // Landi: the tags of every request of that "<msgType", in order.
    std::vector<std::map<std::string, Bytes>> landiRequests(const std::string& msgType) const;

    // Deciphering and enciphering as the terminal does, for tests.
    static Bytes desEcb(const Bytes& key8, const Bytes& data, bool encrypt);
    static Bytes des3Ecb(const Bytes& key16, const Bytes& data, bool encrypt);
    static Bytes callKey(const Bytes& material, const std::string& control);
    static Bytes tagFrame(const std::vector<std::pair<std::string, Bytes>>& fields);
    static std::uint16_t crc16(const std::uint8_t* p, std::size_t n);

private:
    struct Parser;
    void run();
    void onBytes(const std::uint8_t* p, std::size_t n);
    void onFrame(const Bytes& f, bool valid);
    void handlePlain(const Bytes& f);
    void handleDpos(const Bytes& f);
    void handleLandi(const Bytes& f);
    std::optional<Script> nextScript(const std::string& code);
    void answerPlain(const std::string& code, const std::string& status, const Bytes& data,
                     const std::optional<Script>& s, bool checkByte = false);
    void answerLandi(std::vector<std::pair<std::string, Bytes>> fields, const std::optional<Script>& s);
    void deliver(Bytes reply, const std::optional<Script>& s);
    std::string openReply(const Bytes& key16, const std::uint8_t* body, std::size_t n, std::size_t cipher,
                          std::string& record) const;
    static bool fillLayoutCodes(const std::string& in, const std::string& record, std::string& out);
    std::string printEnciphered(const Bytes& key16, const Bytes& data, std::string& out) const;
    std::string showEnciphered(const Bytes& key16, const Bytes& data, std::vector<std::string>& lines) const;
    void write(const Bytes& b);

    Protocol protocol_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    int wake_ = -1;

    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::vector<Received> frames_;
    Bytes raw_;
    std::map<std::string, std::deque<Script>> scripts_;
    TestCard card_;
    TestIdentity identity_;
    TestDpos dpos_;
    Bytes keyMaterial_ = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    std::string typed_ = "13800138000";
    std::string idKind_ = "01", idData_ = "110101199001011234";
    std::map<std::string, std::string> replacements_;  // code -> stored input
    Bytes keyBlock_;
    Bytes pinBlock_;
    std::vector<std::string> printed_;
    std::vector<std::vector<std::string>> tips_;
    std::map<std::string, Bytes> lastTags_;
    std::vector<std::map<std::string, Bytes>> landiRequests_;
    bool deaf_ = false;
    bool usb_ = false;
    bool passThroughRun_ = false;
    std::optional<Bytes> fullKey_;
    std::size_t packCount_ = 0;
    std::deque<std::string> pinQueue_;
    int savedRecords_ = 0;  // offline saves that carried a script (the 1035 "<ARN")

    std::unique_ptr<Parser> parser_;
    std::chrono::steady_clock::time_point lastByte_{};
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace sim

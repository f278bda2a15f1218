#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The fixed inner packet of the QR wallet requests and replies: the packet type,
// length-prefixed fields and an MD5 signature over them and a shared signing
// text, carried as hexadecimal text.

inline constexpr std::size_t kFixedPacketSize = 1024;

class FixedPacketData {
public:
    // Where the reply check's failures go (tag, text); each user has its own log.
    using Log = std::function<void(const std::string& tag, const std::string& text)>;

    FixedPacketData();
    explicit FixedPacketData(Log log);
    virtual ~FixedPacketData() = default;

    void SetPayHeader();    // "000100"
    void SetQueryHeader();  // "000300"
    // Another request type of six characters ("000200", "000500").
    void SetPacketType(const char* type6);
    // Appends one field (four-digit length, then the text); false, and nothing
    // written, when the field would not leave room for the signature.
    bool AppendField(const std::string& text);
    void GetPacket(char* buffer) const;  // all kFixedPacketSize characters
    const char* packet() const { return packet_; }
    // Places a decoded reply in the packet text (cut to what it holds).
    void SetPacket(const std::string& reply);

    // 0 success, -1 wrong length, -2 wrong pay type, -3 wrong packet type.
    int ParsePayReply(const std::string& payType) { return CheckQrReplyPacket(payType, "000110"); }
    int ParseQueryReply(const std::string& payType) { return CheckQrReplyPacket(payType, "000310"); }
    int CheckQrReplyPacket(const std::string& payType, const std::string& replyType);
    // The next field of a checked reply; false for an empty field or one that
    // runs past the packet (the read position then stays at the end).
    bool NextField(std::string& text, int& length);

    const char* lengthText() const { return length_; }
    const char* payType() const { return payType_; }
    const char* packetType() const { return packetType_; }

private:
    std::size_t used() const;
    char packet_[kFixedPacketSize];
    int readPos_ = 0;
    char length_[5];
    char payType_[5];
    char packetType_[7];
    Log log_;
};

// MD5 of the text up to its zero: 32 lower-case characters and a zero (33 in all).
void Md5HexOfText(const char* text, char* digest33);
// MD5 of exactly `count` bytes: 32 upper-case characters, no terminating zero.
void Md5HexOfBytes(const void* bytes, std::size_t count, char* digest);

// The whole request as it travels in "TransDataReq": length, pay type, the
// packet, its signature, as upper-case hexadecimal. Empty when it does not fit.
std::string BuildSignedRequest(const FixedPacketData& packet, const std::string& payType,
                               const std::string& signingText);
// Whether the last 32 characters of a decoded reply sign what lies between
// offset 8 and them, followed by the signing text.
bool ReplySignatureMatches(const std::string& reply, const std::string& signingText);
// The decoded text of "TransDataRsp"; nothing when it is not hexadecimal text
// of whole bytes.
bool DecodeReplyText(const std::string& hex, std::string& out);

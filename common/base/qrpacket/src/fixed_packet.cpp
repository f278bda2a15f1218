#include "qrpacket/fixed_packet.h"

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "crypto/hex.h"
#include "crypto/md5.h"

namespace {

constexpr std::size_t kSignatureSize = 32;
// Room for the length and pay type in front of the packet: a whole request
// (heads, fields and signature) stays within the packet text's size.
constexpr std::size_t kHeadSize = 8;

std::string Tag(const std::string& payType) {
    if (payType == "1000") return "微信消费报文解析";
    if (payType == "2000") return "支付宝消费报文解析";
    return {};
}

}  // namespace

FixedPacketData::FixedPacketData() : FixedPacketData(Log{}) {}

FixedPacketData::FixedPacketData(Log log) : log_(std::move(log)) {
    std::memset(packet_, 0, sizeof packet_);
    std::memset(length_, 0, sizeof length_);
    std::memset(payType_, 0, sizeof payType_);
    std::memset(packetType_, 0, sizeof packetType_);
}

std::size_t FixedPacketData::used() const {
    return strnlen(packet_, sizeof packet_);
}

void FixedPacketData::SetPayHeader() {
    std::memcpy(packet_, "000100", 6);
}

void FixedPacketData::SetQueryHeader() {
    std::memcpy(packet_, "000300", 6);
}

void FixedPacketData::SetPacketType(const char* type6) {
    std::memcpy(packet_, type6, 6);
}

bool FixedPacketData::AppendField(const std::string& text) {
    const std::size_t at = used();
    const std::size_t n = std::strlen(text.c_str());
    if (n > 9999 || at + 4 + n + kSignatureSize + kHeadSize >= sizeof packet_) return false;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(n));
    std::memcpy(packet_ + at, digits, 4);
    if (n) std::memcpy(packet_ + at + 4, text.data(), n);
    return true;
}

void FixedPacketData::GetPacket(char* buffer) const {
    if (buffer) std::memcpy(buffer, packet_, sizeof packet_);
}

void FixedPacketData::SetPacket(const std::string& reply) {
    std::memset(packet_, 0, sizeof packet_);
    std::memcpy(packet_, reply.data(), reply.size() < sizeof packet_ - 1 ? reply.size() : sizeof packet_ - 1);
}

int FixedPacketData::CheckQrReplyPacket(const std::string& payType, const std::string& replyType) {
    const std::string tag = Tag(payType);
    const char* wallet = payType == "2000" ? "支付宝" : "微信";
    auto fail = [&](int code, const char* what) {
        if (log_) log_(tag, std::string("前置返回") + wallet + what);
        return code;
    };
    std::memcpy(length_, packet_, 4);
    length_[4] = 0;
    int declared = -1;
    if (std::strlen(length_) == 4 && std::strspn(length_, "0123456789") == 4) declared = std::atoi(length_);
    if (declared < 0 || used() != static_cast<std::size_t>(declared) + 4) return fail(-1, "报文长度有误");
    std::memcpy(payType_, packet_ + 4, 4);
    payType_[4] = 0;
    if (payType != payType_) return fail(-2, "报文类型有误");
    std::memcpy(packetType_, packet_ + 8, 6);
    packetType_[6] = 0;
    if (replyType != packetType_) return fail(-3, "交易类型有误");
    readPos_ = 14;
    return 0;
}

bool FixedPacketData::NextField(std::string& text, int& length) {
    const std::size_t end = used();
    if (readPos_ < 0 || static_cast<std::size_t>(readPos_) + 4 > end) {
        readPos_ = static_cast<int>(end);
        return false;
    }
    int n = 0;
    for (int i = 0; i < 4 && packet_[readPos_ + i] >= '0' && packet_[readPos_ + i] <= '9'; ++i)
        n = n * 10 + (packet_[readPos_ + i] - '0');
    if (n == 0) {
        readPos_ += 4;
        return false;
    }
    // A field that claims more than the packet holds is not handed out.
    if (static_cast<std::size_t>(readPos_) + 4 + n > end) {
        readPos_ = static_cast<int>(end);
        return false;
    }
    text.assign(packet_ + readPos_ + 4, n);
    length = n;
    readPos_ += n + 4;
    return true;
}

void Md5HexOfText(const char* text, char* digest33) {
    std::uint8_t d[16];
    crypto::Md5State md;
    crypto::Md5Init(md);
    crypto::Md5Update(md, text ? text : "", text ? std::strlen(text) : 0);
    crypto::Md5Final(md, d);
    for (int i = 0; i < 16; ++i) std::snprintf(digest33 + 2 * i, 3, "%02x", d[i]);
}

void Md5HexOfBytes(const void* bytes, std::size_t count, char* digest) {
    (void)crypto::Md5Hex(bytes, count, digest);
}

std::string BuildSignedRequest(const FixedPacketData& packet, const std::string& payType,
                               const std::string& signingText) {
    const std::string p(packet.packet(), strnlen(packet.packet(), kFixedPacketSize));
    char digest[33] = {};
    Md5HexOfText((p + signingText).c_str(), digest);
    const std::string signedPart = p + digest;
    char length[16];
    std::snprintf(length, sizeof length, "%04d", static_cast<int>(signedPart.size() + 4));
    const std::string whole = length + payType + signedPart;
    if (whole.size() >= kFixedPacketSize) return {};
    const auto hex = crypto::HexEncode(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size());
    return hex ? *hex : std::string();
}

bool ReplySignatureMatches(const std::string& reply, const std::string& signingText) {
    if (reply.size() < 8 + kSignatureSize) return false;
    const std::string body = reply.substr(8, reply.size() - 8 - kSignatureSize) + signingText;
    char digest[33] = {};
    Md5HexOfText(body.c_str(), digest);
    return reply.compare(reply.size() - kSignatureSize, kSignatureSize, digest) == 0;
}

bool DecodeReplyText(const std::string& hex, std::string& out) {
    if (hex.size() % 2) return false;
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const auto bytes = crypto::HexDecode(hex);
    out.assign(bytes.begin(), bytes.end());
    return true;
}

#include "padlink/tag_frame.h"

#include <algorithm>
#include <cstring>

namespace padlink {

bool CTagNode::SetName(const std::uint8_t* bytes, int length) {
    if (length < 0 || (!bytes && length > 0)) return false;
    name_.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return true;
}

bool CTagNode::SetValue(const std::uint8_t* bytes, int length) {
    if (length < 0 || (!bytes && length > 0)) return false;
    value_.assign(bytes, bytes + length);
    hasValue_ = true;
    return true;
}

void CTagNode::SetValueFromString(const std::string& s) {
    if (s.empty()) return;
    (void)SetValue(reinterpret_cast<const std::uint8_t*>(s.data()), static_cast<int>(s.size()));
}

int CTagNode::GetValue(std::uint8_t* out, int capacity) const {
    if (capacity < static_cast<int>(value_.size()) && hasValue_) return -2;
    if (!hasValue_) return -1;
    if (capacity <= 0 || !out) return 0;
    if (!value_.empty()) std::memcpy(out, value_.data(), value_.size());
    return static_cast<int>(value_.size());
}

int CTagNode::CompareValue(const std::uint8_t* bytes, int length) const {
    if (!hasValue_) return -1;
    if (length <= 0) return 0;
    // A value shorter than the text compared cannot equal it; never read past it.
    const std::size_t n = std::min(value_.size(), static_cast<std::size_t>(length));
    const int c = n ? std::memcmp(value_.data(), bytes, n) : 0;
    if (c != 0) return c;
    return value_.size() < static_cast<std::size_t>(length) ? -1 : 0;
}

CTagNode* CTagList::GetOrAdd(const char* name) {
    if (!name) return nullptr;
    for (auto& n : nodes_)
        if (n->name() == name) return n.get();
    auto node = std::make_unique<CTagNode>();
    (void)node->SetName(reinterpret_cast<const std::uint8_t*>(name), static_cast<int>(std::strlen(name)));
    nodes_.push_back(std::move(node));
    return nodes_.back().get();
}

const CTagNode* CTagList::find(const char* name) const {
    for (auto& n : nodes_)
        if (n->name() == name) return n.get();
    return nullptr;
}

std::uint8_t TagNameXor(const std::uint8_t* bytes, int length) {
    std::uint8_t x = 0;
    for (int i = 0; bytes && i < length; ++i) x ^= bytes[i];
    return x;
}

void Crc16Table(std::uint16_t polynomial, std::array<std::uint16_t, 256>& table) {
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i << 8);
        for (int k = 0; k < 8; ++k)
            c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ polynomial : (c << 1));
        table[i] = c;
    }
}

std::uint16_t Crc16Ccitt(const std::uint8_t* bytes, std::size_t length, std::uint16_t polynomial) {
    std::array<std::uint16_t, 256> table{};
    Crc16Table(polynomial, table);
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ table[((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

int CTagList::Serialize(std::uint8_t* out, int capacity) const {
    if (!out) return -2;
    std::size_t total = 8;
    for (const auto& n : nodes_)
        if (!n->IsEmpty()) total += n->name().size() + n->value().size() + 4;
    // Both lengths travel as 16 bits.
    if (total > static_cast<std::size_t>(capacity < 0 ? 0 : capacity) || total - 8 > 0xFFFF) return -1;
    for (const auto& n : nodes_)
        if (!n->IsEmpty() && n->value().size() > 0xFFFF) return -1;

    std::size_t o = 0;
    const std::size_t body = total - 8;
    out[o++] = 0x04;
    out[o++] = 0x00;
    out[o++] = static_cast<std::uint8_t>(body >> 8);
    out[o++] = static_cast<std::uint8_t>(body & 0xFF);
    for (const auto& n : nodes_) {
        if (n->IsEmpty()) continue;
        const auto& name = n->name();
        const auto& v = n->value();
        out[o++] =
            TagNameXor(reinterpret_cast<const std::uint8_t*>(name.data()), static_cast<int>(name.size()));
        std::memcpy(out + o, name.data(), name.size());
        o += name.size();
        out[o++] = 0x00;
        out[o++] = static_cast<std::uint8_t>(v.size() >> 8);
        out[o++] = static_cast<std::uint8_t>(v.size() & 0xFF);
        if (!v.empty()) std::memcpy(out + o, v.data(), v.size());
        o += v.size();
    }
    out[o++] = 0x04;
    out[o++] = 0xFF;
    const std::uint16_t crc = Crc16Ccitt(out, o, 0x1021);
    out[o++] = static_cast<std::uint8_t>(crc >> 8);
    out[o++] = static_cast<std::uint8_t>(crc & 0xFF);
    return static_cast<int>(o);
}

int CTagList::Parse(const std::uint8_t* f, int length) {
    if (!f || length < 8) return kTagBadLeadOrTrailer;
    const std::size_t n = static_cast<std::size_t>(length);
    if (f[0] != 0x04 || f[1] != 0x00 || f[n - 4] != 0x04 || f[n - 3] != 0xFF) return kTagBadLeadOrTrailer;
    const std::uint16_t crc = Crc16Ccitt(f, n - 2, 0x1021);
    if (f[n - 2] != (crc >> 8) || f[n - 1] != (crc & 0xFF)) return kTagBadCrc;
    const std::size_t L = static_cast<std::size_t>(f[2]) * 256 + f[3];
    // The fields must end before the trailer, not merely within the frame.
    if (L + 8 > n) return kTagBadLength;
    const std::size_t end = 4 + L;
    std::size_t off = 4;
    while (off < end) {
        std::size_t nameEnd = off + 1;
        while (nameEnd < end && f[nameEnd] != 0) ++nameEnd;
        if (nameEnd >= end) return kTagFieldTooLong;  // no NUL before the fields end
        const std::size_t nameLen = nameEnd - off - 1;
        if (f[off] != TagNameXor(f + off + 1, static_cast<int>(nameLen))) return kTagBadNameCheck;
        if (nameLen == 0) return kTagEmptyName;
        if (nameEnd + 3 > end) return kTagFieldTooLong;
        const std::size_t vlen = static_cast<std::size_t>(f[nameEnd + 1]) * 256 + f[nameEnd + 2];
        const std::size_t vstart = nameEnd + 3;
        if (vstart + vlen > end) return kTagFieldTooLong;  // value runs past the fields
        auto node = std::make_unique<CTagNode>();
        (void)node->SetName(f + off + 1, static_cast<int>(nameLen));
        (void)node->SetValue(f + vstart, static_cast<int>(vlen));
        nodes_.push_back(std::move(node));
        off = vstart + vlen;
    }
    return 0;
}

LandiState LandiFrameDecoder::feed(std::uint8_t b) {
    switch (state_) {
        case LandiState::Lead0:
            seen_ = 1;
            state_ = LandiState::Lead1;
            break;
        case LandiState::Lead1:
            seen_ = 2;
            state_ = LandiState::LenHi;
            break;
        case LandiState::LenHi:
            seen_ = 3;
            total_ = static_cast<std::size_t>(b) << 8;
            state_ = LandiState::LenLo;
            break;
        case LandiState::LenLo:
            seen_ = 4;
            total_ = (total_ | b) + 8;
            state_ = total_ > max_ ? LandiState::Oversize : LandiState::Rest;
            break;
        case LandiState::Rest:
            if (++seen_ == total_) state_ = LandiState::Complete;
            break;
        case LandiState::Complete:
        case LandiState::Oversize:
            break;
    }
    return state_;
}

LandiScan scanLandiFrame(ByteView buf, std::size_t maxFrame) {
    LandiFrameDecoder d(maxFrame);
    for (std::size_t i = 0; i < buf.size; ++i) {
        const LandiState s = d.feed(buf.data[i]);
        if (s == LandiState::Complete || s == LandiState::Oversize) return {s, d.size()};
    }
    return {d.state(), 0};
}

}  // namespace padlink

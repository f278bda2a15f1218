#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "padlink/byte_view.h"

namespace padlink {

// One named field of a Landi tag frame.
class CTagNode {
public:
    bool SetName(const std::uint8_t* bytes, int length);
    bool SetValue(const std::uint8_t* bytes, int length);
    void SetValueFromString(const std::string& s);  // an empty string leaves the node alone
    // -2 capacity below the value length, -1 no value, 0 capacity <= 0, else the length copied.
    int GetValue(std::uint8_t* out, int capacity) const;
    // -1 without a value; else memcmp of the first `length` value bytes (a shorter value compares less).
    int CompareValue(const std::uint8_t* bytes, int length) const;
    bool IsEmpty() const { return !hasValue_; }

    const std::string& name() const { return name_; }
    const std::vector<std::uint8_t>& value() const { return value_; }

private:
    std::string name_;
    std::vector<std::uint8_t> value_;
    bool hasValue_ = false;
};

// Parse results.
inline constexpr int kTagBadLeadOrTrailer = -1;
inline constexpr int kTagBadCrc = -2;
inline constexpr int kTagBadLength = -3;
inline constexpr int kTagFieldTooLong = -4;
inline constexpr int kTagBadNameCheck = -5;
inline constexpr int kTagEmptyName = -6;

class CTagList {
public:
    void Init() { nodes_.clear(); }
    CTagNode* GetOrAdd(const char* name);
    // Frame length; -2 without an output buffer; -1 when it would not fit.
    int Serialize(std::uint8_t* out, int capacity) const;
    // 0, or one of the kTag codes above. Parsed nodes are appended.
    int Parse(const std::uint8_t* frame, int length);
    void Free() { nodes_.clear(); }

    std::size_t size() const { return nodes_.size(); }
    const CTagNode& at(std::size_t i) const { return *nodes_[i]; }
    const CTagNode* find(const char* name) const;

private:
    // unique_ptr keeps the nodes' addresses fixed while the list grows.
    std::vector<std::unique_ptr<CTagNode>> nodes_;
};

std::uint8_t TagNameXor(const std::uint8_t* bytes, int length);
void Crc16Table(std::uint16_t polynomial, std::array<std::uint16_t, 256>& table);
std::uint16_t Crc16Ccitt(const std::uint8_t* bytes, std::size_t length, std::uint16_t polynomial);

// Frames a Landi frame by its length (bytes 2-3, big-endian, plus 8) as bytes
// arrive; the contents are checked by CTagList::Parse.
enum class LandiState : std::uint8_t { Lead0, Lead1, LenHi, LenLo, Rest, Complete, Oversize };

class LandiFrameDecoder {
public:
    explicit LandiFrameDecoder(std::size_t maxFrame) : max_(maxFrame) {}
    LandiState feed(std::uint8_t b);
    void reset() { state_ = LandiState::Lead0, seen_ = total_ = 0; }
    LandiState state() const { return state_; }
    std::size_t size() const { return seen_; }

private:
    std::size_t max_;
    LandiState state_ = LandiState::Lead0;
    std::size_t seen_ = 0;
    std::size_t total_ = 0;
};

struct LandiScan {
    LandiState state;
    std::size_t size;
};
LandiScan scanLandiFrame(ByteView buf, std::size_t maxFrame);

}  // namespace padlink

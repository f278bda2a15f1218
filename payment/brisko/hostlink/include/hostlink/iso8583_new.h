#pragma once
// The logistics host's ISO 8583 codec: one 8-byte bitmap, fields 2-64 (and 128
// sent as bit 64), each field laid out by one row of a constant table. All the
// state of one message lives in the caller's record.

#include <array>
#include <cstddef>
#include <cstdint>

namespace brisko {

enum class IsoPacking : std::uint8_t { BcdLeft = 0, TextLeft = 1, BcdRight = 2, TextRight = 3 };
enum class IsoLenKind : std::uint8_t { Fixed = 0, LL = 1, LLLL = 2 };

struct IsoTableEntry {
    std::uint32_t max;  // digits for packed rows, bytes for text rows
    IsoPacking packing;
    IsoLenKind lenKind;
};

// Row n-1 describes field n.
extern const std::array<IsoTableEntry, 128> IsoTableFields;

struct IsoTableSlot {
    std::int16_t present;
    std::int16_t length;  // digits (packed) or bytes (text)
    std::int32_t offset;  // into the storage area
};

inline constexpr int kIsoTableStorage = 2048;
inline constexpr int kIsoTableUnpackLimit = 1024;

struct IsoTableMessage {
    IsoTableSlot slots[128];
    std::int16_t used;
    std::uint8_t storage[kIsoTableStorage];
    char msgType[5];
};

class CISO8583_NEW {
public:
    void ClearFields(IsoTableMessage& msg) const;
    // 0 done (also for length 0, which stores nothing), -1 refused.
    int SetField(IsoTableMessage& msg, int field, const char* data, int len) const;
    // The value as text with a NUL; the stored length, -1 when absent, out of
    // range or when out (outSize bytes) cannot hold it.
    int GetField(const IsoTableMessage& msg, int field, char* out, std::size_t outSize) const;
    // The message's length, -1 when it does not fit in outSize or a slot is bad.
    int Pack(std::uint8_t* out, std::size_t outSize, const IsoTableMessage& msg) const;
    // Pack again where `out` holds this message as Pack left it (`packed`
    // bytes) and only field 64 was set since: the same result as Pack, with
    // only field 64's bytes written when it is the last field out.
    int PackNewMac(std::uint8_t* out, std::size_t outSize, int packed, const IsoTableMessage& msg) const;
    // 0 done, -1 for input that is short, inconsistent or over the limits.
    int Unpack(const std::uint8_t* in, std::size_t len, IsoTableMessage& msg) const;

    static void asc_to_bcd(std::uint8_t* dst, const char* src, int count);
    static void bcd_to_asc(char* dst, const std::uint8_t* src, int count);
    static char* TrimLeft(char* text);
    static char* TrimRight(char* text);

private:
    int unpackInto(const std::uint8_t* in, std::size_t len, IsoTableMessage& msg) const;
};

}  // namespace brisko

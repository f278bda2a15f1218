#pragma once

// The 128 field definitions of the named-field ISO 8583 message: one row per
// field number, read by the message's packing and unpacking loops.

#include <array>
#include <cstdint>

namespace codec {

enum class IsoPacking : std::uint8_t { Plain = 0, Bcd = 1, Bitmap = 2 };
enum class IsoLenKind : std::uint8_t { Fixed = 0, Unsupported = 1, LLVar = 2, LLLVar = 3 };
enum class IsoContent : std::uint8_t { Text = 0, Digits = 1, Hex = 2 };

// The cashier control and the payment core carry the same table except for
// field 55 (BCD in the control, plain in the payment core).
enum class IsoVariant : std::uint8_t { PaymentCore, CashierControl };

struct IsoFieldDef {
    IsoPacking packing;
    const char* name;  // GBK, for reading the table only
    int maxLength;     // fixed fields: the exact length (characters or digits)
    IsoLenKind lenKind;
    IsoContent content;

    // Bytes a fixed field takes on the wire.
    int fixedBytes() const { return packing == IsoPacking::Bcd ? (maxLength + 1) / 2 : maxLength; }
};

// What the message's loops read of a row, worked out once per table.
struct IsoFieldPlan {
    std::uint16_t maxLength;
    std::uint16_t fixedBytes;  // what a fixed field takes on the wire
    std::uint16_t lenLimit;    // the largest length its prefix can carry (fixed: maxLength)
    std::uint8_t prefix;       // length prefix bytes: 0 fixed, 1 LL, 2 LLL, kIsoNoPrefix for kind 1
    bool bcd;
    IsoContent content;
};
inline constexpr std::uint8_t kIsoNoPrefix = 3;

class CIsoFieldTable {
public:
    explicit CIsoFieldTable(IsoVariant variant = IsoVariant::PaymentCore);

    // Field numbers 1-128; nullptr outside.
    const IsoFieldDef* Field(int n) const { return n >= 1 && n <= 128 ? &fields_[n] : nullptr; }
    // Field numbers 1-128, unchecked.
    const IsoFieldPlan& Plan(int n) const { return plans_[n]; }
    IsoVariant Variant() const { return variant_; }

private:
    void DefineFields();

    IsoVariant variant_;
    std::array<IsoFieldDef, 129> fields_{};  // slot 0 unused
    std::array<IsoFieldPlan, 129> plans_{};
};

}  // namespace codec

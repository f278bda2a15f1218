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

class CIsoFieldTable {
public:
    explicit CIsoFieldTable(IsoVariant variant = IsoVariant::PaymentCore);

    // Field numbers 1-128; nullptr outside.
    const IsoFieldDef* Field(int n) const { return n >= 1 && n <= 128 ? &fields_[n] : nullptr; }
    IsoVariant Variant() const { return variant_; }

private:
    void DefineFields();

    IsoVariant variant_;
    std::array<IsoFieldDef, 129> fields_{};  // slot 0 unused
};

}  // namespace codec

#pragma once

// One named-field ISO 8583 message (request or reply) over a shared field table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/iso_field_table.h"

namespace codec {

// Results of CIso8583Fields::Pack besides the byte count.
inline constexpr int kIsoPackMissing = -1;     // no type text, a set bit without a (long enough) value
inline constexpr int kIsoPackUnsupported = 0;  // a set field of length kind 1 (29-31)
// Past 4096 bytes, the output, or a length prefix's range: the same -1 as a
// missing value, since callers know only the two failure results.
inline constexpr int kIsoPackTooLong = -1;
inline constexpr std::size_t kIsoMaxMessage = 4096;

struct IsoFieldValue {
    int fieldNo = 0;
    const std::uint8_t* data = nullptr;  // owned bytes, the caller's (SetFieldData) or the
                                         // message's copy of what it unpacked
    int length = 0;                      // what the length prefix carries (BCD: digits)
    int size = 0;                        // bytes or digits received
    int held = 0;                        // bytes behind `data`: no reader goes past them
    int digits = -1;                     // a BCD value set from text or digits: the digits it
                                         // reads back as (-1: read by its bytes, as unpacked)
};

class CIso8583Fields {
public:
    explicit CIso8583Fields(const CIsoFieldTable* table);
    CIso8583Fields(const CIso8583Fields&) = delete;
    CIso8583Fields& operator=(const CIso8583Fields&) = delete;

    void Clear();
    void ClearRequest() { Clear(); }

    void SetMessageType(const char* type);
    const char* MessageType() const { return type_; }
    const std::uint8_t* Bitmap() const { return bitmap_; }

    // The text ends at its first NUL (a fixed field's at its own length at most).
    void SetFieldText(int n, const char* text);
    // The text is its `length` bytes, NULs included (a fixed field's at most its
    // own length): the same value as above for a text without a NUL.
    void SetFieldText(int n, const char* text, std::size_t length);
    // Refers to the caller's bytes, which must outlive the next Pack/Clear.
    void SetFieldData(int n, const std::uint8_t* bytes, int length);

    // Writes straight into `out`, which a failure leaves untouched.
    [[nodiscard]] int Pack(bool withMac, std::uint8_t* out, std::size_t cap);
    // Reads the message at `offset` of the input. False for a missing table or
    // input, an offset at or past the end, a field of length kind 1, and any
    // field, prefix or bitmap that runs past the input or carries non-BCD digits.
    // The message keeps one copy of the input and its fields point into it, so
    // the caller may wipe or reuse its buffer at once.
    [[nodiscard]] bool Unpack(const std::uint8_t* in, std::size_t len, std::size_t offset);

    // A value set by SetFieldText reads back as it was set (BCD: as many digits as
    // the text gave, up to the field's own); an unpacked one by its bytes.
    std::optional<std::string> GetFieldText(int n) const;
    // The same text written into `out`, whose storage is reused from call to
    // call; false (and `out` empty) where the form above gives no value.
    bool GetFieldText(int n, std::string& out) const;
    // The same text as a view, empty where the forms above give no value: into
    // the value itself for a text field, else into a buffer of the message's
    // own. It stays valid until the next FieldText, set, Clear or Unpack.
    std::string_view FieldText(int n) const;
    const IsoFieldValue* Field(int n) const {
        return n >= 2 && n <= 128 && has(n) ? &slots_[n].value : nullptr;
    }

    static bool TestBit(const std::uint8_t* bitmap, int byteOffset, int n);
    static void SetBit(std::uint8_t* bitmap, int n);

private:
    struct Slot {
        int wire = 0;  // bytes Pack writes for it (prefix and value), or kBadWire
        // Where those bytes already stand whole, prefix first (a set text's
        // copy, an unpacked field); null where Pack writes the prefix itself.
        // Where set, the buffer runs kSlack bytes past them, so the value's
        // text may be made in whole blocks.
        const std::uint8_t* wireAt = nullptr;
        IsoFieldValue value;
        std::vector<std::uint8_t> owned;  // a set text past the arena; never shrunk
    };
    static constexpr std::size_t kSlack = 16;
    std::uint8_t* room(Slot& slot, std::size_t n);
    // Marks the slot present and its bit set, keeping the totals for its new
    // wire size; the caller then writes the slot's value.
    Slot& use(int n, int wire);
    bool has(int n) const {
        return have_[static_cast<unsigned>(n - 1) >> 6] >> (static_cast<unsigned>(n - 1) & 63) & 1;
    }
    template <bool Write>
    int packFields(std::uint8_t* out) const;
    void packSound(std::uint8_t* out) const;
    void setText(int n, const IsoFieldPlan& p, const char* text, int len);
    struct TextForm;
    TextForm textForm(int n) const;
    void setBit(int n) {
        bitmap_[(n - 1) / 8] = static_cast<std::uint8_t>(bitmap_[(n - 1) / 8] | (0x80 >> ((n - 1) % 8)));
        if (n > 64) bitmap_[0] |= 0x80;
    }

    const CIsoFieldTable* table_;
    std::array<Slot, 129> slots_{};
    // The unpacked message; its storage is reused.
    std::unique_ptr<std::uint8_t[]> received_;
    std::size_t receivedCap_ = 0;
    mutable std::vector<char> text_;  // FieldText's characters; grows, never shrinks
    // Set texts in their wire form, one after another from Clear on: texts set
    // in field order pack as one copy. Nothing in it is cleared or filled.
    static constexpr std::size_t kArenaBytes = 2 * kIsoMaxMessage;
    std::size_t arenaUsed_ = 0;
    std::unique_ptr<std::uint8_t[]> arena_;
    // Texts set in rising field order stand in the arena as the message's
    // body, but for values given by reference: those are spliced in where
    // they come, so a sound message packs in a few copies with no walk.
    struct Splice {
        std::uint32_t at;     // arena offset the value goes before
        std::uint32_t bytes;
        const std::uint8_t* data;
    };
    static constexpr int kMaxSplices = 8;
    Splice splices_[kMaxSplices];
    int spliceCount_ = 0;
    int lastSet_ = 0;
    bool ordered_ = true;  // the arena and the splices are the body
    void splice(const std::uint8_t* data, int bytes);
    void packOrdered(std::uint8_t* body) const;
    // What the set fields take on the wire and how many cannot be packed, so a
    // sound message is packed in one pass.
    int wireTotal_ = 0;
    int badCount_ = 0;
    bool partial_ = false;  // a failed Unpack: Pack checks every field
    char type_[16] = {};
    std::uint8_t bitmap_[16] = {};
    // The present slots, field n at bit (n - 1) % 64 of word (n - 1) / 64, so
    // that Pack walks them lowest first.
    std::uint64_t have_[2] = {};
};

char NibbleToHexChar(int value);
int HexCharValue(char c);
std::optional<std::string> BytesToHexAlloc(const std::uint8_t* bytes, int count);
std::string BcdToDigitText(const std::uint8_t* bytes, int size, int maxDigits);

}  // namespace codec

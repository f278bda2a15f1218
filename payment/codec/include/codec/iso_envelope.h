#pragma once

// Frames a packed ISO 8583 message for the bank front end: a 2-byte length, a
// 49-byte header and a single-DES (ECB) body; and opens the host's replies.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "codec/iso8583_fields.h"
#include "codec/iso_field_table.h"

namespace codec {

inline constexpr std::size_t kEnvelopeHeader = 49;
inline constexpr std::size_t kEnvelopePrefix = 2;
// The header carries the body's length in three digits.
inline constexpr std::size_t kEnvelopeMaxBody = 999;

class CIsoEnvelope {
public:
    // The payment core's copy is handed replies with the 2-byte length still in
    // front; the cashier control's without it.
    CIsoEnvelope(const char* terminalNo, const char* merchantNo, const std::uint8_t secondKey[8],
                 const char* address, const std::uint8_t keyBlock[24],
                 IsoVariant variant = IsoVariant::PaymentCore);
    ~CIsoEnvelope();
    CIsoEnvelope(const CIsoEnvelope&) = delete;
    CIsoEnvelope& operator=(const CIsoEnvelope&) = delete;

    // Returns the frame's length; 0 for no data, a body of 1000 bytes or more,
    // or an output smaller than the frame (data length rounded up to 8 plus 51).
    [[nodiscard]] std::size_t Wrap(const char* type, const std::uint8_t* data, std::size_t len, bool encipher,
                                   std::uint8_t* out, std::size_t cap);
    // Deciphers a reply's body into `out`; the count (a multiple of 8), or 0 for
    // a reply no longer than its header or an output too small.
    [[nodiscard]] std::size_t Unwrap(const std::uint8_t* reply, std::size_t len, std::uint8_t* out,
                                     std::size_t cap) const;

    std::string NextTraceText();

    CIso8583Fields& Request() { return *request_; }
    CIso8583Fields& Reply() { return *reply_; }
    const CIsoFieldTable& Table() const { return *table_; }
    const std::string& MerchantNo() const { return merchantNo_; }

private:
    std::unique_ptr<CIsoFieldTable> table_;
    std::unique_ptr<CIso8583Fields> reply_;
    std::unique_ptr<CIso8583Fields> request_;
    int trace_ = 0;
    std::string address_;
    std::string terminalNo_;
    std::string merchantNo_;
    std::array<std::uint8_t, 24> keyBlock_{};
    std::array<std::uint8_t, 8> secondKey_{};
    IsoVariant variant_;
};

}  // namespace codec

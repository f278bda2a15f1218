#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xml {

// Code pages the conversions treat apart.
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageUtf16 = 1200;   // 16-bit units, little-endian
inline constexpr int kCodePageUtf32 = 65005;  // 32-bit units, little-endian
// The system's ANSI code page (GBK) wherever a real number is needed.
inline constexpr int kAnsiCodePage = 936;

// Code page of an encoding name: 0 for the empty name (the ANSI code page),
// 65005 for names beginning with "UTF-32", -1 for unresolved names.
int CharsetCodePage(std::string_view name);

// Whether two names stand for different code pages; never for an unresolved name.
bool EncodingsDiffer(std::string_view a, std::string_view b);

// One conversion. Units are bytes for code pages and UTF-8, 16-bit units for
// UTF-16 and 32-bit units for UTF-32, all little-endian; the source holds the
// bytes of its units.
struct TextConversion {
    std::string to;
    std::string from;
    std::string_view source;  // whole units only are read
    int outputLength = 0;     // units produced
    bool lost = false;        // a character the target lacks became its default character
};

// Converts into `output` (bytes of the target's units) and returns the units;
// without an output only counts them.
int ConvertEncoding(TextConversion& c, std::string* output);

// Character codecs. Decoders step past what they read and give -1 for an
// invalid sequence.
int DecodeUtf8Char(const unsigned char*& p, const unsigned char* end);
int EncodeUtf8Char(std::uint32_t c, std::string* out);  // bytes it takes
int DecodeUtf16Char(const std::uint16_t*& p, const std::uint16_t* end);
int EncodeUtf16Char(std::uint32_t c, std::u16string* out);  // units it takes

// Tests bytes by the reading rule above, up to the length or a zero byte;
// `count` gets the number of lead bytes of 0x80 or above.
bool IsValidUtf8(const char* data, std::size_t length, int* count = nullptr);

// UTF-8 to the ANSI code page (GBK) and back. `lost` is set when a character
// had no GBK form.
std::string XmlUtf8ToAnsi(std::string_view text, bool* lost = nullptr);
std::string XmlAnsiToUtf8(std::string_view text);

// Up to `capacity` bytes of UTF-8 (and a zero byte when room is left); without
// an output the bytes needed. Invalid characters become '?'.
int Utf16ToUtf8(char* output, const std::uint16_t* text, int capacity);
// UTF-16 units of UTF-8 data; with an output the bytes consumed, without the
// units needed. A zero character ends the conversion.
int Utf8ToUtf16(std::uint16_t* output, const char* data, int length);

// The message for the calling thread's last system error, first line only.
std::string SystemErrorText();

}  // namespace xml

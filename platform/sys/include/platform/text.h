#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform {

// Conversions between the code page of the system's narrow texts (GBK, code page
// 936), UTF-8 and UTF-16. As on the original platform a character that the
// target lacks becomes the target's default character ('?' for code pages,
// U+FFFD for Unicode) and the conversion still succeeds; `lost` counts them, and
// also counts malformed input units (each becomes one default character).
enum class [[nodiscard]] TextError {
    Ok = 0,
    Unsupported,  // an encoding name that iconv does not know
};

template <class Text>
struct Converted {
    Text text;
    std::size_t lost = 0;
    TextError error = TextError::Ok;
    bool ok() const { return error == TextError::Ok; }
};

using NarrowText = Converted<std::string>;
using WideText = Converted<std::u16string>;

PLATFORM_API NarrowText GbkToUtf8(std::string_view gbk);
PLATFORM_API NarrowText Utf8ToGbk(std::string_view utf8);
PLATFORM_API WideText GbkToUtf16(std::string_view gbk);
PLATFORM_API NarrowText Utf16ToGbk(std::u16string_view wide);
PLATFORM_API WideText Utf8ToUtf16(std::string_view utf8);
PLATFORM_API NarrowText Utf16ToUtf8(std::u16string_view wide);

// Any pair of encodings iconv knows ("CP936", "UTF-8", "UTF-16LE", "CP1252",
// "UTF-32LE"...), bytes in, bytes out; the same default-character rule.
PLATFORM_API NarrowText ConvertText(std::string_view from, std::string_view to, std::string_view bytes);

// Whether iconv can convert between `encoding` and UTF-32.
PLATFORM_API bool EncodingSupported(std::string_view encoding);

// The text of a code, for logs.
PLATFORM_API const char* TextErrorText(TextError e);

}  // namespace platform

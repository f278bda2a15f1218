/*
 * Converts between GBK and UTF-16 through the platform layer and copies the result into the
 * caller's buffer only if all of it fits, never a cut-off part.
 */
#include <cstring>

#include "codec/conversions.h"
#include "platform/text.h"

namespace codec {

char16_t* GbkToWide(const char* gbk, char16_t* out, int cap) {
    if (!gbk || !*gbk || !out || cap <= 0) return out;
    const platform::WideText w = platform::GbkToUtf16(gbk);
    // A text of exactly cap units passes and its terminator goes to out[cap], so the buffer needs
    // cap + 1 units.
    if (!w.ok() || w.text.size() > static_cast<std::size_t>(cap)) {
        out[0] = u'\0';
        return out;
    }
    std::memcpy(out, w.text.data(), w.text.size() * sizeof(char16_t));
    out[w.text.size()] = u'\0';
    return out;
}

int WideToGbk(const char16_t* wide, char* out, int cap) {
    if (!wide || !*wide || !out || cap <= 0) return 0;
    const platform::NarrowText n = platform::Utf16ToGbk(wide);
    if (!n.ok() || n.text.size() > static_cast<std::size_t>(cap)) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, n.text.data(), n.text.size());
    out[n.text.size()] = '\0';
    return static_cast<int>(n.text.size());
}

}  // namespace codec

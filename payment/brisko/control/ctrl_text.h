#pragma once
// GBK and UTF-16 conversions of the control's texts.

#include <string>
#include <string_view>

#include "codec/conversions.h"
#include "platform/text.h"

namespace brisko {

inline std::string Gbk(std::u16string_view w) {
    return platform::Utf16ToGbk(w).text;
}
inline codec::WideString Wide(std::string_view gbk) {
    return platform::GbkToUtf16(gbk).text;
}

}  // namespace brisko

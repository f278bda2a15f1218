#include "base/text_convert.h"

#include <algorithm>

#include "platform/text.h"

std::unique_ptr<char16_t[]> AnsiToWide(const std::string& text) {
    if (text.empty()) return nullptr;
    const platform::WideText wide = platform::GbkToUtf16(text);
    if (!wide.ok() || wide.text.empty()) return nullptr;
    auto out = std::make_unique<char16_t[]>(wide.text.size() + 1);
    std::copy(wide.text.begin(), wide.text.end(), out.get());
    out[wide.text.size()] = u'\0';
    return out;
}

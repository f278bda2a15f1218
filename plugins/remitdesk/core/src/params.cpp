#include "remitdesk/params.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/public_data.h"

namespace remit {

namespace {
bool Find(const std::string& name, std::string& value) {
    for (auto& pair : NamedValues())
        if (pair.first == name) {
            value = std::move(pair.second);
            return true;
        }
    return false;
}
}  // namespace

void SetParam(const std::string& name, const std::string& value) {
    (void)SetNamedValue(name, value);
}

std::string ParamText(const std::string& name) {
    std::string value;
    (void)Find(name, value);
    return value;
}

bool HasParam(const std::string& name) {
    std::string value;
    return Find(name, value);
}

int ParamNumber(const std::string& name) {
    return std::atoi(ParamText(name).c_str());
}

std::size_t GbkPrefixLength(const std::string& text, std::size_t max) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t width = (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
        if (i + width > max) break;
        i += width;
    }
    return i;
}

int CopyParam(const std::string& name, char* out, std::size_t capacity) {
    std::string value;
    if (!Find(name, value)) return 0;
    if (!out || capacity == 0) return 1;
    const std::size_t n = GbkPrefixLength(value, capacity - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return 1;
}

}  // namespace remit

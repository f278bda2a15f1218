#include "remitdesk/params.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/gbk_cut.h"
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

int CopyParam(const std::string& name, char* out, std::size_t capacity) {
    std::string value;
    if (!Find(name, value)) return 0;
    if (!out || capacity == 0) return 1;
    const std::string cut = CutGbkText(value, capacity - 1);
    std::memcpy(out, cut.data(), cut.size());
    out[cut.size()] = '\0';
    return 1;
}

}  // namespace remit

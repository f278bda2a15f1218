#include "shell/update_decision.h"

namespace {

struct Parts {
    std::string prefix, rest;
};

Parts split(const std::string& v) {
    std::size_t i = 0;
    while (i < v.size() && !(v[i] >= '0' && v[i] <= '9')) ++i;
    return {v.substr(0, i < 9 ? i : 9), v.substr(i)};
}

}  // namespace

bool IsNewerVersion(const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        if (ca != cb) return ca > cb;
    }
    return false;
}

bool IsNewerByParts(const std::string& a, const std::string& b) {
    const Parts pa = split(a), pb = split(b);
    return pa.prefix.compare(0, pb.prefix.size(), pb.prefix) == 0 && pa.prefix.size() >= pb.prefix.size() &&
           pa.rest > pb.rest;
}

bool ShouldUpdate(const std::string& verStatus, const std::string& newSoftVer, const std::string& newDataVer,
                  const std::string& currentSoftVer, const std::string& currentDataVer) {
    const char kind = verStatus.size() > 0 ? verStatus[0] : '\0';
    const char soft = verStatus.size() > 1 ? verStatus[1] : '\0';
    const char data = verStatus.size() > 2 ? verStatus[2] : '\0';
    switch (kind) {
        case 'A':
            return IsNewerVersion(newSoftVer, currentSoftVer) && IsNewerVersion(newDataVer, currentDataVer);
        case 'Q':
            return IsNewerByParts(newSoftVer, currentSoftVer) && IsNewerByParts(newDataVer, currentDataVer);
        case 'P':
            return soft == '1' && IsNewerVersion(newSoftVer, currentSoftVer);
        case 'D':
            return data == '1' && IsNewerVersion(newDataVer, currentDataVer);
        default:
            return false;
    }
}

#include "versionkeeper/version_files.h"

#include <array>
#include <cstdlib>
#include <fstream>

#include "platform/paths.h"
#include "versionkeeper/update_log.h"
#include "xml/xml_config.h"

namespace {

constexpr std::size_t kLineMax = 1023;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Value of the decimal digits at the start; saturates instead of overflowing.
unsigned long long leadingNumber(std::string_view piece) {
    unsigned long long n = 0;
    for (char c : piece) {
        if (!isDigit(c)) break;
        const unsigned d = static_cast<unsigned>(c - '0');
        if (n > (~0ull - d) / 10) return ~0ull;
        n = n * 10 + d;
    }
    return n;
}

std::string cut(std::string value, std::size_t width) {
    if (value.size() <= width) return value;
    // Never end inside a two-byte GBK character.
    std::size_t n = 0;
    while (n < value.size()) {
        const std::size_t step = (static_cast<unsigned char>(value[n]) >= 0x81 && n + 1 < value.size()) ? 2 : 1;
        if (n + step > width) break;
        n += step;
    }
    value.resize(n);
    return value;
}

std::string pathOf(const std::string& programDir, const char* name) {
    return platform::JoinPath(programDir, name).string();
}

std::string getValue(const std::string& path, const char* key) {
    CXmlConfig config;
    char buffer[kHardVerWidth + 1] = {};
    config.GetValue(path.c_str(), xml::kInfoSection, key, buffer);
    return buffer;
}

}  // namespace

std::string ValueAfterColon(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == ':') return std::string(line.substr(i + 1));
        if (c >= 0x81 && i + 1 < line.size()) {
            if (c == 0xA3 && static_cast<unsigned char>(line[i + 1]) == 0xBA) return std::string(line.substr(i + 2));
            ++i;  // the trail byte of a two-byte character is never a colon
        }
    }
    return {};
}

UpdateOrder ReadUpdateOrder(const std::string& path) {
    UpdateOrder order;
    std::ifstream in(path, std::ios::binary);
    std::string* const values[] = {&order.kind,    &order.newSoftVer, &order.newDataVer, &order.installMd5,
                                   &order.softMd5, &order.dataMd5,    &order.baseUrl};
    const std::size_t widths[] = {kKindWidth,   kVersionWidth, kVersionWidth, kDigestWidth,
                                  kDigestWidth, kDigestWidth,  kBaseUrlWidth};
    std::string line;
    for (std::size_t i = 0; i < 7 && in && std::getline(in, line); ++i) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kLineMax) line.resize(kLineMax);
        *values[i] = cut(ValueAfterColon(line), widths[i]);
    }
    return order;
}

int CompareVersion(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return -14;
    auto numbers = [](std::string_view v) {
        const auto first = v.find('.');
        if (first == std::string_view::npos) return std::array<unsigned long long, 3>{0, 0, leadingNumber(v)};
        const auto last = v.rfind('.');
        return std::array<unsigned long long, 3>{leadingNumber(v.substr(0, first)),
                                                 leadingNumber(v.substr(first + 1)),
                                                 leadingNumber(v.substr(last + 1))};
    };
    const auto x = numbers(a), y = numbers(b);
    for (std::size_t i = 0; i < 3; ++i) {
        if (x[i] > y[i]) return 1;
        if (x[i] < y[i]) return -1;
    }
    return 0;
}

std::string WithoutFirstChar(std::string_view version) {
    return version.empty() ? std::string() : std::string(version.substr(1));
}

VersionParts SplitVersion(std::string_view version) {
    std::size_t i = 0;
    while (i < version.size() && !isDigit(version[i])) ++i;
    return {std::string(version.substr(0, i)), std::string(version.substr(i))};
}

bool IsAhead(std::string_view newer, std::string_view current) {
    const VersionParts n = SplitVersion(newer), c = SplitVersion(current);
    if (n.prefix.compare(0, c.prefix.size(), c.prefix) != 0 || n.prefix.size() < c.prefix.size()) return false;
    return n.number > c.number;
}

CurrentVersions ReadCurrentVersions(const std::string& programDir, bool fromConfigXml) {
    CurrentVersions v;
    const std::string path = pathOf(programDir, fromConfigXml ? xml::kConfigXml : xml::kAutoUpdateXml);
    v.hardVer = cut(getValue(path, fromConfigXml ? "HardVer" : "Version"), kHardVerWidth);
    v.softVer = cut(getValue(path, "SoftVer"), kVersionWidth);
    v.dataVer = cut(getValue(path, "DataVer"), kVersionWidth);
    return v;
}

int ReadUpdateFlag(const std::string& programDir) {
    const std::string text = getValue(pathOf(programDir, xml::kConfigXml), "updateflage");
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

bool WriteSetting(const std::string& path, const char* key, const std::string& value) {
    UpdateLog().Write("%s", value.c_str());
    CXmlConfig config;
    if (config.Load(path)) {
        config.ResetPosition();
        if (!config.FindElement(xml::kInfoSection)) UpdateLog().Write("查找根值失败");
    }
    return config.SetValue(path.c_str(), xml::kInfoSection, key, value.c_str());
}

void RecordVersions(const std::string& programDir, const CurrentVersions& current, const UpdateOrder& order,
                    bool visibleMode) {
    const std::string autoUpdate = pathOf(programDir, xml::kAutoUpdateXml);
    const std::string config = pathOf(programDir, xml::kConfigXml);
    WriteSetting(autoUpdate, "SoftVer", order.newSoftVer);
    WriteSetting(autoUpdate, "DataVer", order.newDataVer);
    WriteSetting(config, "HardVer", current.hardVer);
    WriteSetting(config, "SoftVer", order.newSoftVer);
    WriteSetting(config, "DataVer", order.newDataVer);
    if (visibleMode) WriteSetting(autoUpdate, "ShowUpdHints", "1");
}

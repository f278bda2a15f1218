#include "base/helpers.h"

#include <cctype>
#include <cstdio>
#include <fstream>

#include "base/hint_box.h"
#include "base/local_time.h"
#include "base/module_dir.h"
#include "text_lines.h"

std::string GetProgramDirAndKeep() {
    return GetModuleDir();
}

int Base64Encode(const unsigned char* in, char* out, int n) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (!out) return 0;
    int w = 0;
    for (int i = 0; in && i < n; i += 3) {
        const unsigned b0 = in[i];
        const unsigned b1 = i + 1 < n ? in[i + 1] : 0u;
        const unsigned b2 = i + 2 < n ? in[i + 2] : 0u;
        out[w++] = alphabet[b0 >> 2];
        out[w++] = alphabet[((b0 & 0x03u) << 4) | (b1 >> 4)];
        out[w++] = i + 1 < n ? alphabet[((b1 & 0x0Fu) << 2) | (b2 >> 6)] : '=';
        out[w++] = i + 2 < n ? alphabet[b2 & 0x3Fu] : '=';
    }
    out[w] = '\0';
    return w;
}

std::string GetTimeHHMMSS() {
    const LocalTime t = NowLocal();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2d%.2d%.2d", t.hour, t.minute, t.second);
    return buf;
}

void FormatTimeHHMMSS(char* out) {
    if (!out) return;
    const std::string t = GetTimeHHMMSS();
    t.copy(out, 6);
    out[6] = '\0';
}

std::string JsonValueToText(const std::string& json, const std::string& key, const std::string& skip,
                            const std::string& terminator) {
    auto pos = json.find(key);
    if (pos == std::string::npos) return {};
    std::string useKey = key;
    const auto blank = json.find(" " + key);
    if (blank != std::string::npos) {
        useKey = " " + key;
        pos = blank;
    }
    const std::size_t start = pos + useKey.size() + skip.size();
    if (start > json.size()) return {};
    const std::string rest = json.substr(start);
    const auto brace = rest.find('}');
    if (brace == std::string::npos) return {};
    const auto term = rest.find(terminator);
    const std::string value = rest.substr(0, term < brace ? term : brace);
    if (value.size() == 4) {
        std::string lower;
        for (unsigned char c : value) lower.push_back(static_cast<char>(std::tolower(c)));
        if (lower == "null") return {};
    }
    return value;
}

std::string JsonValueToText(const std::string& json, const std::string& key, const std::string& terminator) {
    return JsonValueToText(json, key, std::string(), terminator);
}

std::string ReadKeyedLine(const std::string& path, const std::string& key) {
    ShowHintBox(path, HintKind::Information);
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (in && base_detail::readLine(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return line.size() > key.size() + 1 ? line.substr(key.size() + 1) : std::string();
    return {};
}

bool HasElevenCharacters(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return last - first + 1 == 11;
}

int GetIpAndAddress(std::string& ip, std::string& address) {
    (void)ip;
    (void)address;
    return 1;
}

int LookupClientAddress(std::string& ip, std::string& address) {
    return GetIpAndAddress(ip, address);
}

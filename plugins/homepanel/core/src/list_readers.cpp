#include "homepanel/list_readers.h"

#include <climits>

#include "xml/xml_config.h"

namespace {

constexpr const char* kListElement = "string";

bool Finish(bool loaded, std::string& out) {
    if (!loaded) out.clear();
    return loaded;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The field up to the next "&&" from `pos`; false when there is none.
bool TakeField(const std::string& entry, std::size_t& pos, std::string& field) {
    const auto amps = entry.find("&&", pos);
    if (amps == std::string::npos) return false;
    field = entry.substr(pos, amps - pos);
    pos = amps + 2;
    return true;
}

}  // namespace

bool ReadTipList(const std::string& path, std::string& out) {
    out.clear();
    CXmlConfig doc;
    return Finish(doc.GetAttributeAndData(path.c_str(), kListElement, "id", out), out);
}

bool ReadAdvertList(const std::string& path, std::string& out) {
    static const char* const kNames[6] = {"timer", "loitering", "next_timer", "type", "imageName", "url"};
    out.clear();
    CXmlConfig doc;
    return Finish(doc.GetAttributeSextuples(path.c_str(), kListElement, kNames, out), out);
}

std::vector<std::string> SplitListEntries(const std::string& flattened) {
    std::size_t begin = 0, end = flattened.size();
    while (begin < end && IsBlank(flattened[begin])) ++begin;
    while (end > begin && IsBlank(flattened[end - 1])) --end;
    std::vector<std::string> entries;
    for (auto bars = flattened.find("||", begin); bars != std::string::npos && bars + 2 <= end;
         bars = flattened.find("||", begin)) {
        entries.push_back(flattened.substr(begin, bars - begin));
        begin = bars + 2;
    }
    return entries;
}

int LeadingNumber(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return INT_MAX;  // a runaway id stays a positive number
    }
    return static_cast<int>(value);
}

std::vector<TipEntry> SplitTipList(const std::string& flattened) {
    std::vector<TipEntry> tips;
    for (const auto& entry : SplitListEntries(flattened)) {
        const auto amps = entry.find("&&");
        if (amps == std::string::npos) continue;
        tips.push_back({LeadingNumber(entry.substr(0, amps)), entry.substr(amps + 2)});
    }
    return tips;
}

std::vector<AdvertEntry> SplitAdvertList(const std::string& flattened) {
    std::vector<AdvertEntry> adverts;
    AdvertEntry e;  // reused: a field an entry lacks keeps the last value
    for (const auto& entry : SplitListEntries(flattened)) {
        std::size_t pos = 0;
        std::string field;
        int* const numbers[3] = {&e.timer, &e.loitering, &e.nextTimer};
        std::string* const texts[2] = {&e.type, &e.imageName};
        bool found = true;
        for (int* n : numbers)
            if (found && (found = TakeField(entry, pos, field))) *n = LeadingNumber(field);
        for (std::string* t : texts)
            if (found && (found = TakeField(entry, pos, field))) *t = field;
        if (found) e.url = entry.substr(pos);
        adverts.push_back(e);
    }
    return adverts;
}

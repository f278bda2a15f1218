#include "base/public_data.h"

#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "text_lines.h"

namespace {

struct PublicData {
    std::mutex lock;  // the UI thread publishes while workers build request heads
    std::vector<std::pair<std::string, std::string>> table;
    PublicTexts texts;
};

PublicData& data() {
    static PublicData& d = *new PublicData;
    return d;
}

}  // namespace

bool SetNamedValue(const std::string& name, const std::string& value) {
    auto& d = data();
    std::lock_guard<std::mutex> hold(d.lock);
    bool found = false;
    for (auto& pair : d.table)
        if (pair.first == name) {
            pair.second = value;
            found = true;
            break;
        }
    if (!found) d.table.emplace_back(name, value);
    if (name == "USERID") d.texts.userName = value;
    return false;
}

namespace {

bool lookupHeld(const std::vector<std::pair<std::string, std::string>>& table, std::string_view name,
                char* buffer, std::size_t capacity) {
    for (const auto& pair : table)
        if (pair.first == name) {
            base_detail::copyCut(buffer, capacity, pair.second);
            return true;
        }
    return false;
}

}  // namespace

bool LookupNamedValue(const std::string& name, char* buffer, std::size_t capacity) {
    auto& d = data();
    std::lock_guard<std::mutex> hold(d.lock);
    return lookupHeld(d.table, name, buffer, capacity);
}

void LookupNamedValues(NamedValueRead* reads, std::size_t count) {
    auto& d = data();
    std::lock_guard<std::mutex> hold(d.lock);
    for (std::size_t i = 0; i < count; ++i)
        reads[i].found = lookupHeld(d.table, reads[i].name, reads[i].buffer, reads[i].capacity);
}

std::vector<std::pair<std::string, std::string>> NamedValues() {
    auto& d = data();
    std::lock_guard<std::mutex> hold(d.lock);
    return d.table;
}

PublicTexts GetPublicTexts() {
    auto& d = data();
    std::lock_guard<std::mutex> hold(d.lock);
    return d.texts;
}

void SetPublicTexts(const PublicTexts& texts) {
    auto& d = data();
    std::lock_guard<std::mutex> hold(d.lock);
    d.texts = texts;
}

void ClearPublicData() {
    auto& d = data();
    std::lock_guard<std::mutex> hold(d.lock);
    d.table.clear();
    d.texts = PublicTexts{};
}

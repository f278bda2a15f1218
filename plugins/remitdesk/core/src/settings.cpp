#include "remitdesk/settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "xml/xml_config.h"

namespace remit {

namespace {
constexpr std::size_t kValueMost = 511;  // the settings' values are cut there
}  // namespace

std::string InfoValue(const std::string& programDir, const char* key, const char* fallback) {
    return InfoSettings(programDir).Value(key, fallback);
}

InfoSettings::InfoSettings(const std::string& programDir) : doc_(std::make_unique<CXmlDocument>()) {
    const std::string path = programDir + xml::kConfigXml;
    if (!doc_->Load(path)) {
        doc_.reset();
        return;
    }
    doc_->ResetPosition();
    if (!doc_->FindElement(xml::kInfoSection) || !doc_->EnterElement()) doc_.reset();
}

InfoSettings::~InfoSettings() = default;

std::string InfoSettings::Value(const char* key, const char* fallback) const {
    if (!doc_ || !key || !*key) return fallback;
    doc_->ResetMainPosition();
    if (!doc_->FindElement(key)) return fallback;
    std::string value = doc_->GetData();
    value.resize(std::min(value.size(), kValueMost));
    if (value.empty() || value[0] == '\0') return fallback;
    return value.substr(0, value.find('\0'));
}

std::chrono::milliseconds InfoMillis(const std::string& programDir, const char* key,
                                     std::chrono::milliseconds fallback) {
    const std::string v = InfoValue(programDir, key, "");
    return v.empty() ? fallback : std::chrono::milliseconds(std::max(0L, std::atol(v.c_str())));
}

std::string ServiceTel(const std::string& programDir) {
    return ServiceTel(InfoSettings(programDir));
}

std::string ServiceTel(const InfoSettings& info) {
    return info.Value("ServiceTel", "400-000-0000");
}

std::string DemoUrl(const std::string& programDir) {
    return InfoValue(programDir, "PayoutDemoUrl", "");
}

Pauses ReadPauses(const std::string& programDir) {
    return ReadPauses(InfoSettings(programDir));
}

Pauses ReadPauses(const InfoSettings& info) {
    Pauses p;
    auto read = [&](const char* key, std::chrono::milliseconds& into) {
        const std::string v = info.Value(key, "");
        if (!v.empty()) into = std::chrono::milliseconds(std::max(0L, std::atol(v.c_str())));
    };
    read("PayoutSettleMs", p.settle);
    read("PayoutShownMs", p.shown);
    read("PayoutCloseMs", p.close);
    return p;
}

CardSettings CardDialogSettings(const std::string& programDir) {
    namespace fs = std::filesystem;
    // File times move in the kernel's coarse ticks (a few ms); a second is
    // well past one.
    constexpr auto kSettled = std::chrono::seconds(1);
    struct Cached {
        std::string dir;
        fs::file_time_type time;
        std::uintmax_t size = 0;
        CardSettings value;
    };
    static std::mutex& lock = *new std::mutex;
    static auto& cached = *new std::optional<Cached>;
    std::error_code ec;
    const fs::path path = programDir + xml::kConfigXml;
    const fs::file_time_type time = fs::last_write_time(path, ec);
    const std::uintmax_t size = ec ? 0 : fs::file_size(path, ec);
    const bool known = !ec;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (known && cached && cached->dir == programDir && cached->time == time && cached->size == size)
            return cached->value;
    }
    const InfoSettings info(programDir);
    CardSettings value{ServiceTel(info), ReadPauses(info)};
    std::lock_guard<std::mutex> hold(lock);
    if (known && fs::file_time_type::clock::now() - time > kSettled)
        cached = Cached{programDir, time, size, value};
    else
        cached.reset();
    return value;
}

std::chrono::milliseconds ChooseListPause(const std::string& programDir) {
    const std::string v = InfoValue(programDir, "PayoutListPauseMs", "200");
    return std::chrono::milliseconds(std::max(0L, std::atol(v.c_str())));
}

}  // namespace remit

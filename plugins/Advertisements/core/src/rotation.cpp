#include "advertisements/rotation.h"

#include "base/gbk_cut.h"

bool IsLargeForm(const std::string& windowType) {
    return windowType == "BIG";
}

std::string WindowTypeFor(const char* key, const char* value) {
    if (!key || !value || std::string(key) != "WINDOW_SIZE") return {};
    return CutGbkText(value, 99);
}

AdvertRotation::AdvertRotation(bool large, const std::vector<AdvertEntry>& entries) {
    current_.loitering = 5000;
    current_.type = "b";
    current_.imageName = "ggindex1.png";
    image_ = large ? "ggindex1.png" : "ggindex_small1.png";
    const char* type = large ? "b" : "s";
    for (const AdvertEntry& e : entries)
        if (e.type == type) entries_.push_back(e);
    if (entries_.empty()) return;
    current_ = entries_.front();
    image_ = current_.imageName;
    target_ = current_.url;
}

std::optional<RotationTimer> AdvertRotation::First() const {
    if (current_.timer == 0) return std::nullopt;
    return RotationTimer{current_.timer, current_.loitering};
}

bool AdvertRotation::OnTimer(int id, std::optional<RotationTimer>& next) {
    next.reset();
    if (id != current_.timer) return false;
    for (const AdvertEntry& e : entries_) {
        if (e.timer != current_.nextTimer) continue;
        current_ = e;
        image_ = e.imageName;
        target_ = e.url;
        next = RotationTimer{e.timer, e.loitering};
        break;
    }
    // A missing successor keeps the picture and its own url as the target.
    return true;
}

bool IsPortalTarget(const std::string& target) {
    return target.find("functionJump") != std::string::npos;
}

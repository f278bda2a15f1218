#include "commonui/image_cache.h"

#include <map>
#include <mutex>
#include <tuple>

#include "platform/file_status.h"
#include "platform/ui/resources.h"

namespace imagecache {

namespace {

struct Entry {
    std::int64_t mtimeNs = 0;
    std::int64_t size = 0;
    std::uint64_t inode = 0;
    platform::ui::Image image;
};

// Enough for every state picture of a window full of buttons.
constexpr std::size_t kMaxEntries = 512;

std::mutex g_mutex;
std::map<std::pair<std::string, bool>, Entry>& entries() {
    static auto* m = new std::map<std::pair<std::string, bool>, Entry>;
    return *m;
}

}  // namespace

platform::ui::Image Get(const std::string& path, bool premultiplied) {
    const auto st = platform::GetFileStatus(path);
    if (!st) {
        // Counted like every picture asked for and not found; "" asks for none.
        if (!path.empty()) platform::ui::ReportMissingPicture(path);
        return {};
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& map = entries();
    auto key = std::make_pair(path, premultiplied);
    auto it = map.find(key);
    if (it != map.end() && it->second.mtimeNs == st->mtimeNs && it->second.size == st->size &&
        it->second.inode == st->identity)
        return it->second.image;
    platform::ui::Image img;
    if (!img.Load(path)) {
        if (it != map.end()) map.erase(it);
        return {};
    }
    if (premultiplied) img.Premultiply();
    if (map.size() >= kMaxEntries) map.clear();
    map[key] = Entry{st->mtimeNs, st->size, st->identity, img};
    return img;
}

void Clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    entries().clear();
}

}  // namespace imagecache

#include "platform/ui/resources.h"

#include <QCursor>
#include <QPixmap>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "internal.h"
#include "platform/paths.h"
#include "platform/ui/image.h"

namespace platform::ui {

namespace {

struct Table {
    std::mutex mutex;
    std::map<std::pair<int, int>, std::string> files;
    std::filesystem::path base;
    bool defaultLoaded = false;
};

Table& table() {
    static Table* t = new Table;
    return *t;
}

std::optional<ResourceKind> kindOf(const std::string& word) {
    if (word == "bitmap") return ResourceKind::Bitmap;
    if (word == "png") return ResourceKind::Png;
    if (word == "cursor") return ResourceKind::Cursor;
    if (word == "icon") return ResourceKind::Icon;
    if (word == "gif") return ResourceKind::Gif;
    if (word == "data") return ResourceKind::Data;
    return std::nullopt;
}

std::filesystem::path baseDir(Table& t) {
    return t.base.empty() ? platform::ProgramDir() : t.base;
}

bool readTable(Table& t, const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string kind, path;
        int id = 0;
        if (!(words >> kind >> id >> path)) continue;
        if (auto k = kindOf(kind)) t.files[{int(*k), id}] = path;
    }
    return true;
}

}  // namespace

void RegisterResource(ResourceKind kind, int id, const std::string& relative) {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.files[{int(kind), id}] = relative;
}

bool LoadResourceTable(const std::filesystem::path& file) {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return readTable(t, file);
}

std::optional<std::filesystem::path> ResourcePath(ResourceKind kind, int id) {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.defaultLoaded) {
        // The program's own table, shipped in its image folder.
        t.defaultLoaded = true;
        std::map<std::pair<int, int>, std::string> explicitOnes;
        explicitOnes.swap(t.files);
        readTable(t, platform::JoinPath(baseDir(t), "image\\resources.tsv"));
        for (auto& [k, v] : explicitOnes) t.files[k] = v;
    }
    auto it = t.files.find({int(kind), id});
    if (it == t.files.end()) return std::nullopt;
    return platform::JoinPath(baseDir(t), it->second);
}

void SetResourceBase(const std::filesystem::path& base) {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.base = base;
}

namespace detail {
bool LoadCursorPicture(int resourceId, QCursor& out) {
    auto path = ResourcePath(ResourceKind::Cursor, resourceId);
    if (!path) return false;
    Image img;
    if (!img.Load(*path)) return false;
    out = QCursor(QPixmap::fromImage(ImageOf(img)), 0, 0);
    return true;
}
}  // namespace detail

}  // namespace platform::ui

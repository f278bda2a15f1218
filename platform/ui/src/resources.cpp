/*
 * Turns a resource kind and id into a file path by way of tables read from text files, and keeps a
 * record of pictures that were not found. lookup asks three tables in turn, and the first hit
 * wins: entries the program registered, the table of the module that called, and the default
 * table. The last two are read when first needed and dropped by SetResourceBase. The tables share
 * one mutex, and the record of missing pictures has its own.
 */
#include "platform/ui/resources.h"

#include <QCursor>
#include <QPixmap>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "internal.h"
#include "platform/paths.h"
#include "platform/ui/image.h"

namespace platform::ui {

namespace {

using Files = std::map<std::pair<int, int>, std::string>;

struct Table {
    // Guards the whole struct. baseDir, readTable and moduleOf do not lock; their callers here
    // already hold it, and a second lock on the same thread would hang.
    std::mutex mutex;
    Files explicitFiles;  // registered by the program or read from a named table
    Files defaultFiles;   // image/resources.tsv
    // image/<module>.tsv of each module that asked (empty when it has none):
    // as on the original platform, every program and plug-in has its own ids.
    std::map<std::string, Files> moduleFiles;
    // Load address -> (the library's path, its module name). A plug-in that is
    // unloaded may leave its address to another, so the path is checked too.
    std::map<const void*, std::pair<std::string, std::string>> moduleNames;
    // Empty means the program's own folder.
    std::filesystem::path base;
    bool defaultLoaded = false;
};

Table& table() {
    // Never freed, so lookups still work while static objects are being destroyed at exit.
    static Table* t = new Table;
    return *t;
}

struct Missing {
    std::mutex mutex;
    // Counts every report, while `names` keeps each name once: the same picture missed three times
    // gives a count of 3 and one name.
    int count = 0;
    std::vector<std::string> names;
};

Missing& missing() {
    static Missing* m = new Missing;
    return *m;
}

const char* kindWord(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::Bitmap:
            return "bitmap";
        case ResourceKind::Png:
            return "png";
        case ResourceKind::Cursor:
            return "cursor";
        case ResourceKind::Icon:
            return "icon";
        case ResourceKind::Gif:
            return "gif";
        case ResourceKind::Data:
            return "data";
    }
    return "data";
}

std::optional<ResourceKind> kindOf(const std::string& word) {
    for (ResourceKind k : {ResourceKind::Bitmap, ResourceKind::Png, ResourceKind::Cursor, ResourceKind::Icon,
                           ResourceKind::Gif, ResourceKind::Data})
        if (word == kindWord(k)) return k;
    return std::nullopt;
}

std::filesystem::path baseDir(Table& t) {
    return t.base.empty() ? platform::ProgramDir() : t.base;
}

// The line "bitmap 101 image/a.bmp # logo" stores "image/a.bmp" under bitmap and 101. Lines with
// fewer than three words, a non-numeric id or an unknown kind are skipped. Entries are added to
// what `files` holds, and a later line replaces an earlier one with the same key.
bool readTable(Files& files, const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string kind, path;
        int id = 0;
        if (!(words >> kind >> id >> path)) continue;
        if (auto k = kindOf(kind)) files[{int(*k), id}] = path;
    }
    return true;
}

// The file name of the program or library that holds `code`, without ".so".
const std::string& moduleOf(Table& t, const void* code) {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string none;
    Dl_info info{};
    if (!code || !dladdr(code, &info) || !info.dli_fname) return none;
    // A first visit creates an empty entry, whose path differs from the real one and so gets
    // filled in. "/opt/app/libfoo.so" becomes "libfoo", while "libfoo.so.1" keeps its full name.
    auto& [path, name] = t.moduleNames[info.dli_fbase];
    if (path != info.dli_fname) {
        path = info.dli_fname;
        name = std::filesystem::path(path).filename().string();
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
    }
    return name;
}

std::optional<std::filesystem::path> lookup(ResourceKind kind, int id, const void* caller) {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.defaultLoaded) {
        // Set before reading, so an absent default table is not tried again until the base
        // changes.
        t.defaultLoaded = true;
        readTable(t.defaultFiles, platform::JoinPath(baseDir(t), "image\\resources.tsv"));
    }
    const std::pair<int, int> key{int(kind), id};
    // Paths are joined to the base at each lookup, so a registered relative path follows a later
    // change of base. A table entry is enough for a hit; whether the file exists is not checked
    // here.
    auto hit = [&](const Files& f) -> std::optional<std::filesystem::path> {
        auto it = f.find(key);
        if (it == f.end()) return std::nullopt;
        return platform::JoinPath(baseDir(t), it->second);
    };
    if (auto p = hit(t.explicitFiles)) return p;
    if (const std::string& module = moduleOf(t, caller); !module.empty()) {
        // The entry is made before its table is read, so a module without a table keeps an empty
        // one and its file is looked for only once.
        auto [it, added] = t.moduleFiles.try_emplace(module);
        if (added) readTable(it->second, platform::JoinPath(baseDir(t), "image\\" + module + ".tsv"));
        if (auto p = hit(it->second)) return p;
    }
    return hit(t.defaultFiles);
}

// The debugger-output line, in the framing the system's programs use.
void writeDebugLine(const std::string& text) {
    // Read once, on the first call; later changes to the variable have no effect. The value
    // "stderr" selects that stream, and any other text is a file opened for appending on each
    // line.
    static const char* target = std::getenv("SUITE_DEBUG_OUTPUT");
    if (!target || !*target) return;
    const std::string framed = "\r\n" + text + "\r\n";
    if (std::string(target) == "stderr") {
        std::fwrite(framed.data(), 1, framed.size(), stderr);
    } else if (FILE* f = std::fopen(target, "ab")) {
        std::fwrite(framed.data(), 1, framed.size(), f);
        std::fclose(f);
    }
}

}  // namespace

void RegisterResource(ResourceKind kind, int id, const std::string& relative) {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.explicitFiles[{int(kind), id}] = relative;
}

bool LoadResourceTable(const std::filesystem::path& file) {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return readTable(t.explicitFiles, file);
}

std::optional<std::filesystem::path> ResourcePath(ResourceKind kind, int id) {
    // The return address must be taken in this function itself, since it tells lookup which module
    // asked. Taken inside lookup, it would point back into this file's code.
    auto path = lookup(kind, id, __builtin_return_address(0));
    if (!path) ReportMissingPicture(std::string(kindWord(kind)) + " " + std::to_string(id));
    return path;
}

void SetResourceBase(const std::filesystem::path& base) {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Registered entries stay, as do the module names, which depend on load addresses and not on
    // the folder.
    t.base = base;
    // The tables are those of the new folder.
    t.defaultLoaded = false;
    t.defaultFiles.clear();
    t.moduleFiles.clear();
}

void ReportMissingPicture(const std::string& name) {
    {
        // This block ends before the debug line is written, so no other thread waits for the lock
        // during file output.
        auto& m = missing();
        std::lock_guard<std::mutex> lock(m.mutex);
        ++m.count;
        if (std::find(m.names.begin(), m.names.end(), name) == m.names.end()) m.names.push_back(name);
    }
    writeDebugLine("picture not found: " + name);
}

int MissingPictureCount() {
    auto& m = missing();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.count;
}

std::vector<std::string> MissingPictures() {
    auto& m = missing();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.names;
}

void ResetMissingPictures() {
    auto& m = missing();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.count = 0;
    m.names.clear();
}

namespace detail {
// Unlike ResourcePath, this leaves a miss unreported and takes the caller's address as an
// argument.
std::optional<std::filesystem::path> FindResource(ResourceKind kind, int id, const void* caller) {
    return lookup(kind, id, caller);
}

std::optional<std::filesystem::path> LoadCursorPicture(int resourceId, QCursor& out, const void* caller) {
    auto path = lookup(ResourceKind::Cursor, resourceId, caller);
    Image img;
    // On either failure `out` keeps the cursor it had; the report made here is only for an id
    // found in no table.
    if (!path || !img.Load(*path)) {
        if (!path) ReportMissingPicture("cursor " + std::to_string(resourceId));
        return std::nullopt;
    }
    // The two zeros put the hot spot in the top left corner; by default Qt would use the centre.
    out = QCursor(QPixmap::fromImage(ImageOf(img)), 0, 0);
    return path;
}
}  // namespace detail

}  // namespace platform::ui

#include "platform/registry.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "platform/exit_process.h"
#include "platform/file_sync.h"
#include "runtime_dir.h"

namespace platform::reg {
namespace fs = std::filesystem;
namespace {

// ".values" is what every reader reads: each change replaces it at once by a
// rename, without waiting for the disk. ".values.sync" is its last durable
// copy, made shortly after a burst of changes (write beside, fsync, rename,
// fsync the folder): after a power cut a torn ".values" is told by its end
// line and the durable copy is read instead.
constexpr const char* kValuesFile = ".values";
constexpr const char* kLockFile = ".lock";
constexpr const char* kTempFile = ".values.tmp";
constexpr const char* kSyncFile = ".values.sync";
constexpr const char* kSyncTempFile = ".values.sync.tmp";
constexpr const char* kHeader = "# registry key: name, type, data\n";
constexpr const char* kEndMark = "# end ";
// Writes closer together than this share one durable replacement.
constexpr auto kFlushWindow = std::chrono::milliseconds(20);

std::atomic<std::uint64_t> g_syncs{0};

int CountedSync(int fd) {
    g_syncs.fetch_add(1, std::memory_order_relaxed);
    return fsync(fd);
}

const char* RootName(Root r) {
    switch (r) {
        case Root::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case Root::CurrentUser: return "HKEY_CURRENT_USER";
        case Root::LocalMachine: return "HKEY_LOCAL_MACHINE";
        case Root::Users: return "HKEY_USERS";
        case Root::CurrentConfig: return "HKEY_CURRENT_CONFIG";
    }
    return nullptr;
}

long FromErrno(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR: return kNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return kAccessDenied;
        default: return kIoFailed;
    }
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Bytes as text safe for a folder name or a line: other bytes as %XX.
std::string Escape(std::string_view in, bool component) {
    std::string out;
    for (unsigned char c : in) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '{' || c == '}' || c == '(' || c == ')' || (c == '.' && !out.empty()) ||
                     (c == ' ' && !component) || (!component && c > 0x20 && c < 0x7F && c != '%');
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size() || !IsHex(in[i + 1]) || !IsHex(in[i + 2])) return std::nullopt;
        out += static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
        i += 2;
    }
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x | 0x20);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y | 0x20);
        if (x != y) return false;
    }
    return true;
}

std::vector<std::string_view> SplitKey(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        auto cut = path.find('\\');
        auto part = path.substr(0, cut);
        if (!part.empty()) parts.push_back(part);
        if (cut == std::string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

// The folder of `part` below `parent`, whatever the case of its letters.
std::optional<fs::path> FindChild(const fs::path& parent, const std::string& escaped) {
    std::error_code ec;
    if (fs::is_directory(parent / escaped, ec)) return parent / escaped;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        if (SameName(it->path().filename().string(), escaped) && it->is_directory(ec)) return it->path();
    }
    return std::nullopt;
}

struct Value {
    std::string name;
    ValueType type;
    std::string bytes;
};

const char* TypeWord(ValueType t) {
    switch (t) {
        case ValueType::None: return "none";
        case ValueType::String: return "sz";
        case ValueType::ExpandString: return "expand_sz";
        case ValueType::Binary: return "binary";
        case ValueType::Dword: return "dword";
        case ValueType::MultiString: return "multi_sz";
    }
    return "none";
}

std::optional<ValueType> TypeFromWord(std::string_view w) {
    for (auto t : {ValueType::None, ValueType::String, ValueType::ExpandString, ValueType::Binary, ValueType::Dword,
                   ValueType::MultiString})
        if (w == TypeWord(t)) return t;
    return std::nullopt;
}

std::string FormatValue(const Value& v) {
    std::string line = Escape(v.name, false) + "\t" + TypeWord(v.type) + "\t";
    if (v.type == ValueType::Dword && v.bytes.size() == 4) {
        std::uint32_t d = 0;
        for (int i = 3; i >= 0; --i) d = (d << 8) | static_cast<unsigned char>(v.bytes[std::size_t(i)]);
        line += std::to_string(d);
    } else if (v.type == ValueType::Binary) {
        static const char* kDigits = "0123456789abcdef";
        for (unsigned char c : v.bytes) {
            line += kDigits[c >> 4];
            line += kDigits[c & 15];
        }
    } else {
        line += Escape(v.bytes, false);
    }
    return line + "\n";
}

// Lines that do not parse are skipped: a damaged line loses that value only.
std::vector<Value> ParseValues(const std::string& text) {
    std::vector<Value> values;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        std::string_view line(text.data() + pos, (end == std::string::npos ? text.size() : end) - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        auto t1 = line.find('\t');
        auto t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string_view::npos) continue;
        auto name = Unescape(line.substr(0, t1));
        auto type = TypeFromWord(line.substr(t1 + 1, t2 - t1 - 1));
        auto data = line.substr(t2 + 1);
        if (!name || !type) continue;
        Value v{*name, *type, {}};
        if (*type == ValueType::Dword) {
            char* stop = nullptr;
            std::string digits(data);
            unsigned long long d = std::strtoull(digits.c_str(), &stop, 10);
            if (digits.empty() || *stop || d > 0xFFFFFFFFull) continue;
            for (int i = 0; i < 4; ++i) v.bytes += static_cast<char>((d >> (8 * i)) & 0xFF);
        } else if (*type == ValueType::Binary) {
            if (data.size() % 2) continue;
            bool ok = true;
            for (std::size_t i = 0; i < data.size(); i += 2) {
                if (!IsHex(data[i]) || !IsHex(data[i + 1])) ok = false;
                else v.bytes += static_cast<char>(HexValue(data[i]) * 16 + HexValue(data[i + 1]));
            }
            if (!ok) continue;
        } else {
            auto bytes = Unescape(data);
            if (!bytes) continue;
            v.bytes = std::move(*bytes);
        }
        values.push_back(std::move(v));
    }
    return values;
}

long ReadFile(const fs::path& file, std::string& out) {
    out.clear();
    // Not blocking: a pipe planted in a file's place would hold the call for ever.
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? kSuccess : FromErrno(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return kIoFailed;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            close(fd);
            return FromErrno(e);
        }
        if (n == 0) break;
        out.append(buf, std::size_t(n));
    }
    close(fd);
    return kSuccess;
}

std::uint64_t Fnv(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string EndLine(std::string_view body) {
    char line[64];
    std::snprintf(line, sizeof line, "%s%016llx %zu\n", kEndMark, static_cast<unsigned long long>(Fnv(body)),
                  body.size());
    return line;
}

// Whether the text is a whole file as the layer writes it: an end line whose
// digest covers what precedes it (lines added after it by hand are kept).
bool Whole(const std::string& text) {
    for (std::size_t at = text.find(kEndMark); at != std::string::npos; at = text.find(kEndMark, at + 1)) {
        if (at != 0 && text[at - 1] != '\n') continue;
        auto stop = text.find('\n', at);
        if (stop == std::string::npos) break;
        if (text.compare(at, stop + 1 - at, EndLine(std::string_view(text).substr(0, at))) == 0) return true;
    }
    return false;
}

// The key's current text: ".values", or its durable copy when ".values" was
// torn by a power cut. Files from before the end line are taken as they are.
// `asOnFile`, when given, tells whether `text` is the values file as it stands.
long ReadValuesText(const fs::path& dir, std::string& text, bool* asOnFile = nullptr) {
    if (asOnFile) *asOnFile = false;
    if (long r = ReadFile(dir / kValuesFile, text); r != kSuccess) return r;
    if (Whole(text)) {
        if (asOnFile) *asOnFile = true;
        return kSuccess;
    }
    std::string durable;
    if (ReadFile(dir / kSyncFile, durable) == kSuccess && Whole(durable)) text = std::move(durable);
    return kSuccess;
}

long WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FromErrno(errno);
        done += std::size_t(n);
    }
    return kSuccess;
}

// Writes `text` beside `target` and renames it over; with `durable` the new
// file is synced before the rename and the folder after it.
long Replace(const fs::path& dir, const char* temp, const char* target, const std::string& text, bool durable) {
    const fs::path tempPath = dir / temp;
    // The name is the writer's alone under the key's lock: whatever is there
    // (a file of a crashed write, a pipe, a link) is removed, never opened.
    unlink(tempPath.c_str());
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return FromErrno(errno);
    long r = WriteAll(fd, text);
    if (r == kSuccess && durable && CountedSync(fd) != 0) r = FromErrno(errno);
    close(fd);
    if (r == kSuccess && std::rename(tempPath.c_str(), (dir / target).c_str()) != 0) r = FromErrno(errno);
    if (r != kSuccess) {
        unlink(tempPath.c_str());
        return r;
    }
    if (durable) {
        int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0) return FromErrno(errno);
        if (CountedSync(dfd) != 0) r = FromErrno(errno);
        close(dfd);
    }
    return r;
}

// Holds the key's lock file: writers of one key take turns, in this process
// and across processes.
class KeyLock {
public:
    explicit KeyLock(const fs::path& dir) {
        fd_ = open((dir / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            error_ = FromErrno(errno);
        } else if (!detail::OfdLock(fd_, detail::LockKind::Write, 0, 0, true)) {
            error_ = FromErrno(errno);
        }
    }
    ~KeyLock() {
        if (fd_ < 0) return;
        // Unlocked first: a child forked meanwhile shares the open file and
        // would otherwise keep the lock after our close.
        (void)detail::OfdLock(fd_, detail::LockKind::Unlock, 0, 0, false);
        close(fd_);
    }
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;
    long error() const { return error_; }

private:
    int fd_ = -1;
    long error_ = kSuccess;
};

// Makes one key's current text durable, unless its durable copy holds it.
void MakeDurable(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;  // deleted meanwhile
    KeyLock lock(dir);
    if (lock.error() != kSuccess) return;
    std::string text, durable;
    if (ReadFile(dir / kValuesFile, text) != kSuccess || !Whole(text)) return;
    if (ReadFile(dir / kSyncFile, durable) == kSuccess && durable == text) return;
    (void)Replace(dir, kSyncTempFile, kSyncFile, text, true);
}

// The keys this process changed and when each is due to be made durable: one
// thread does it a short window after the first change of a burst, and what is
// left is done when the process ends.
class Flusher {
public:
    static Flusher& Instance() {
        static Flusher* f = new Flusher;  // used by exit hooks and the thread
        return *f;
    }

    void Changed(const fs::path& dir) {
        std::lock_guard<std::mutex> hold(lock_);
        due_.emplace(dir.string(), Clock::now() + kFlushWindow);
        if (!thread_) {
            thread_ = true;
            std::thread([this] { Run(); }).detach();
        }
        if (!hooked_) {
            hooked_ = true;
            platform::AtProcessExit([] { Instance().FlushAll(); });
            std::atexit([] { Instance().FlushAll(); });
        }
        wake_.notify_one();
    }

    // A key and its sub-keys about to be deleted: nothing of them is flushed.
    void Forget(const fs::path& dir) {
        const std::string prefix = dir.string();
        auto under = [&](const std::string& d) {
            return d.compare(0, prefix.size(), prefix) == 0 && (d.size() == prefix.size() || d[prefix.size()] == '/');
        };
        std::unique_lock<std::mutex> hold(lock_);
        for (auto it = due_.begin(); it != due_.end();) it = under(it->first) ? due_.erase(it) : std::next(it);
        idle_.wait(hold, [&] { return busy_.empty() || !under(busy_); });
    }

    void FlushAll() {
        std::unique_lock<std::mutex> hold(lock_);
        auto all = std::move(due_);
        due_.clear();
        hold.unlock();
        for (const auto& [dir, when] : all) MakeDurable(dir);
    }

private:
    using Clock = std::chrono::steady_clock;

    Flusher() {
        // A child forked while another thread held the list's lock would wait
        // for it forever.
        // Its condition variables may count waiters of threads the child has not:
        // the child starts them afresh, with an empty list and no thread.
        pthread_atfork([] { Instance().lock_.lock(); }, [] { Instance().lock_.unlock(); },
                       [] { Instance().ForkedChild(); });
    }

    void ForkedChild() {
        new (&lock_) std::mutex;
        new (&wake_) std::condition_variable;
        new (&idle_) std::condition_variable;
        due_.clear();
        busy_.clear();
        thread_ = false;
    }

    void Run() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            if (due_.empty()) {
                wake_.wait(hold);
                continue;
            }
            auto first = due_.begin();
            for (auto it = due_.begin(); it != due_.end(); ++it)
                if (it->second < first->second) first = it;
            if (const auto when = first->second; Clock::now() < when) {
                wake_.wait_until(hold, when);  // a copy: the entry may go meanwhile
                continue;
            }
            const fs::path dir = first->first;
            due_.erase(first);
            busy_ = dir.string();
            hold.unlock();
            MakeDurable(dir);
            hold.lock();
            busy_.clear();
            idle_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::string busy_;  // the key the thread is flushing
    std::map<std::string, Clock::time_point> due_;  // the first change of a burst sets the time
    bool thread_ = false, hooked_ = false;
};

// Changes the values of a key under its lock; the new file replaces the old in
// one rename, so readers see the old values or the new ones, never a mix. It
// is made durable a moment later. A change that leaves the text as it was
// (windows write the same settings back at every activation) writes nothing.
template <class Change>
long UpdateLocked(const fs::path& dir, Change change) {
    KeyLock lock(dir);
    if (lock.error() != kSuccess) return lock.error();
    std::string text;
    bool asOnFile = false;
    if (long r = ReadValuesText(dir, text, &asOnFile); r != kSuccess) return r;
    auto values = ParseValues(text);
    if (long r = change(values); r != kSuccess) return r;
    std::string out = kHeader;
    for (const auto& v : values) out += FormatValue(v);
    out += EndLine(out);
    if (asOnFile && out == text) return kSuccess;
    return Replace(dir, kTempFile, kValuesFile, out, false);
}

template <class Change>
long Update(const fs::path& dir, Change change) {
    if (long r = UpdateLocked(dir, change); r != kSuccess) return r;
    Flusher::Instance().Changed(dir);
    return kSuccess;
}

bool BadValueName(std::string_view name) { return name.size() > 16383; }

}  // namespace

void FlushKeys() { Flusher::Instance().FlushAll(); }

fs::path RegistryRoot() {
    if (const char* env = std::getenv("SUITE_REGISTRY_ROOT"); env && *env) return env;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".config" / "merchant-suite" / "registry";
}

const char* ResultText(long code) {
    switch (code) {
        case kSuccess: return "success";
        case kNotFound: return "key or value not found";
        case kAccessDenied: return "access denied";
        case kInvalidHandle: return "key not open";
        case kInvalidParameter: return "invalid parameter";
        case kMoreData: return "more data than room";
        case kIoFailed: return "registry input or output failed";
        case kUnsupportedType: return "value of another type";
    }
    return "unknown result";
}

long Key::Locate(Root root, std::string_view subKey, bool create) {
    Close();
    const char* hive = RootName(root);
    if (!hive) return kInvalidParameter;
    auto parts = SplitKey(subKey);
    // Windows limits a key name to 255 characters and a path to 512 levels.
    if (parts.size() > 512) return kInvalidParameter;
    fs::path dir = RegistryRoot() / hive;
    std::error_code ec;
    if (create) {
        fs::create_directories(dir, ec);
        if (ec) return FromErrno(ec.value());
    }
    for (auto part : parts) {
        if (part.size() > 255) return kInvalidParameter;
        const std::string escaped = Escape(part, true);
        if (auto found = FindChild(dir, escaped)) {
            dir = *found;
            continue;
        }
        if (!create) return kNotFound;
        dir /= escaped;
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return FromErrno(errno);
    }
    if (!fs::is_directory(dir, ec)) return kNotFound;
    dir_ = dir;
    return kSuccess;
}

long Key::Create(Root root, std::string_view subKey) { return Locate(root, subKey, true); }
long Key::Open(Root root, std::string_view subKey) { return Locate(root, subKey, false); }
void Key::Close() { dir_.clear(); }

long Key::Query(std::string_view name, ValueType& type, std::string& bytes) const {
    if (!isOpen()) return kInvalidHandle;
    if (BadValueName(name)) return kInvalidParameter;
    std::string text;
    if (long r = ReadValuesText(dir_, text); r != kSuccess) return r;
    for (auto& v : ParseValues(text)) {
        if (!SameName(v.name, name)) continue;
        type = v.type;
        bytes = std::move(v.bytes);
        return kSuccess;
    }
    return kNotFound;
}

long Key::QueryString(std::string_view name, std::string& out) const {
    ValueType type{};
    std::string bytes;
    if (long r = Query(name, type, bytes); r != kSuccess) return r;
    if (type != ValueType::String && type != ValueType::ExpandString) return kUnsupportedType;
    out = std::move(bytes);
    return kSuccess;
}

long Key::QueryDword(std::string_view name, std::uint32_t& out) const {
    ValueType type{};
    std::string bytes;
    if (long r = Query(name, type, bytes); r != kSuccess) return r;
    if (type != ValueType::Dword || bytes.size() != 4) return kUnsupportedType;
    std::uint32_t d = 0;
    for (int i = 3; i >= 0; --i) d = (d << 8) | static_cast<unsigned char>(bytes[std::size_t(i)]);
    out = d;
    return kSuccess;
}

long Key::QueryBinary(std::string_view name, std::vector<std::uint8_t>& out) const {
    ValueType type{};
    std::string bytes;
    if (long r = Query(name, type, bytes); r != kSuccess) return r;
    if (type != ValueType::Binary) return kUnsupportedType;
    out.assign(bytes.begin(), bytes.end());
    return kSuccess;
}

long Key::Set(std::string_view name, ValueType type, std::string_view bytes) {
    if (!isOpen()) return kInvalidHandle;
    if (BadValueName(name) || bytes.size() > kMaxValueSize) return kInvalidParameter;
    if (type == ValueType::Dword && bytes.size() != 4) return kInvalidParameter;
    return Update(dir_, [&](std::vector<Value>& values) {
        for (auto& v : values) {
            if (SameName(v.name, name)) {
                v.type = type;
                v.bytes = std::string(bytes);
                return kSuccess;
            }
        }
        values.push_back({std::string(name), type, std::string(bytes)});
        return kSuccess;
    });
}

long Key::SetString(std::string_view name, std::string_view text) {
    // A REG_SZ ends at its first terminator.
    return Set(name, ValueType::String, text.substr(0, text.find('\0')));
}

long Key::SetDword(std::string_view name, std::uint32_t value) {
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return Set(name, ValueType::Dword, std::string_view(b, 4));
}

long Key::SetBinary(std::string_view name, const void* data, std::size_t size) {
    if (!data && size) return kInvalidParameter;
    return Set(name, ValueType::Binary, std::string_view(static_cast<const char*>(data), size));
}

long Key::DeleteValue(std::string_view name) {
    if (!isOpen()) return kInvalidHandle;
    if (BadValueName(name)) return kInvalidParameter;
    return Update(dir_, [&](std::vector<Value>& values) {
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (SameName(it->name, name)) {
                values.erase(it);
                return kSuccess;
            }
        }
        return kNotFound;
    });
}

long DeleteKey(Root root, std::string_view subKey) {
    if (SplitKey(subKey).empty()) return kInvalidParameter;  // never a whole hive
    Key key;
    if (long r = key.Open(root, subKey); r != kSuccess) return r;
    Flusher::Instance().Forget(key.folder());
    // Another process may be flushing a key below: its files come and go.
    std::error_code ec;
    for (int attempt = 0; attempt < 5; ++attempt) {
        fs::remove_all(key.folder(), ec);
        if (!ec) break;
    }
    return ec ? FromErrno(ec.value()) : kSuccess;
}

}  // namespace platform::reg

std::uint64_t platform::FileSyncCount() { return platform::reg::g_syncs.load(std::memory_order_relaxed); }

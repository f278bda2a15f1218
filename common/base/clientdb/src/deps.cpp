#include "deps.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/paths.h"

namespace clientdb::deps {
namespace {

std::mutex g_hookLock;
LogHook g_hook;

bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
    out.clear();
    if (in.empty()) return true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string buf(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buf.data();
    std::size_t dstLeft = buf.size();
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1) || srcLeft != 0) return false;
    buf.resize(buf.size() - dstLeft);
    out = std::move(buf);
    return true;
}

// The store mutex: a file lock orders the processes, an owner and a count make
// it re-entrant for the holding thread.
class StoreMutex {
public:
    bool lock(std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        std::unique_lock<std::mutex> g(m_);
        if (count_ > 0 && owner_ == std::this_thread::get_id()) {
            ++count_;
            return true;
        }
        if (!cv_.wait_until(g, deadline, [&] { return count_ == 0; })) return false;
        owner_ = std::this_thread::get_id();
        count_ = 1;
        g.unlock();
        if (fileLock(deadline)) return true;
        g.lock();
        count_ = 0;
        cv_.notify_one();
        return false;
    }
    void unlock() {
        std::unique_lock<std::mutex> g(m_);
        if (count_ == 0 || owner_ != std::this_thread::get_id()) return;
        if (--count_ > 0) return;
        if (fd_ >= 0) flock(fd_, LOCK_UN);
        cv_.notify_one();
    }

private:
    bool fileLock(std::chrono::steady_clock::time_point deadline) {
        if (fd_ < 0) {
            const char* dir = std::getenv("XDG_RUNTIME_DIR");
            std::string path = std::string(dir && *dir ? dir : "/tmp") + "/suite-mutex-buginfo";
            fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd_ < 0) return false;
        }
        for (;;) {
            if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
            if (errno != EWOULDBLOCK && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::thread::id owner_;
    int count_ = 0;
    int fd_ = -1;
};

StoreMutex& TheStoreMutex() {
    static StoreMutex m;
    return m;
}

}  // namespace

void SetLogHook(LogHook hook) {
    std::lock_guard<std::mutex> g(g_hookLock);
    g_hook = std::move(hook);
}

void WriteLog(std::string_view tag, std::string_view text) {
    {
        std::lock_guard<std::mutex> g(g_hookLock);
        if (g_hook) {
            g_hook(tag, text);
            return;
        }
    }
    std::fprintf(stderr, "%.*s  %.*s\n", int(tag.size()), tag.data(), int(text.size()), text.data());
}

void DebugOutLine(std::string_view) {}

namespace {
std::string& MerchantSlot() {
    static std::string no;
    return no;
}
}  // namespace
std::string MerchantNo() { return MerchantSlot(); }
void SetMerchantNo(std::string no) { MerchantSlot() = std::move(no); }
std::string AppDir() { return (platform::ProgramDir() / "").string(); }

bool GbkToUtf8(std::string_view in, std::string& out) { return Convert("UTF-8", "GBK", in, out); }
bool Utf8ToGbk(std::string_view in, std::string& out) { return Convert("GBK", "UTF-8", in, out); }

std::mutex& CityListLock() {
    static std::mutex m;
    return m;
}
std::vector<CityRecord>& CityList() {
    static std::vector<CityRecord> list;
    return list;
}

namespace {
std::vector<UrlInfoRecord>& PageAddresses() {
    static std::vector<UrlInfoRecord> list;
    return list;
}
}  // namespace
void ClearPageAddressTable() { PageAddresses().clear(); }
void AppendPageAddress(UrlInfoRecord record) { PageAddresses().push_back(std::move(record)); }

bool LockStoreMutex(std::chrono::milliseconds wait) { return TheStoreMutex().lock(wait); }
void UnlockStoreMutex() { TheStoreMutex().unlock(); }

}  // namespace clientdb::deps

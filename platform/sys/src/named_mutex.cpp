#include "platform/named_mutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime_dir.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Byte 0 of the lock file is both the locked range and the "held" mark: a mark
// left at '1' with no lock on the byte means the holder died holding it.
constexpr char kHeld = '1';
constexpr char kFree = '0';

struct Entry {
    std::mutex m;
    std::condition_variable cv;
    std::thread::id owner;
    unsigned count = 0;
    int fd = -1;
};

// One table per process, in this shared library, so that every module sees the
// same owner and count. Never destroyed: waits may run during static teardown.
struct Table {
    std::mutex m;
    std::map<std::string, std::shared_ptr<Entry>> entries;
};

Table* g_table = nullptr;
std::once_flag g_once;

void AfterForkInChild() {
    // The child has only the forking thread and holds nothing: start a fresh
    // table and drop the parent's lock descriptors from this process.
    Table* old = g_table;
    g_table = new Table;
    if (old && old->m.try_lock()) {
        for (auto& [key, e] : old->entries) {
            if (e->fd >= 0) close(e->fd);
            e->fd = -1;
            e->owner = {};
            e->count = 0;
        }
        old->m.unlock();
    }
}

Table& GetTable() {
    std::call_once(g_once, [] {
        g_table = new Table;
        pthread_atfork(nullptr, nullptr, AfterForkInChild);
    });
    return *g_table;
}

std::shared_ptr<Entry> Find(const std::string& key) {
    Table& t = GetTable();
    std::lock_guard<std::mutex> lk(t.m);
    auto& e = t.entries[key];
    if (!e) e = std::make_shared<Entry>();
    return e;
}

void ReleaseFile(Entry& e, char mark) {
    if (e.fd < 0) return;
    ssize_t w = pwrite(e.fd, &mark, 1, 0);
    (void)w;
    detail::OfdLock(e.fd, detail::LockKind::Unlock, 0, 1, false);
    close(e.fd);
    e.fd = -1;
}

// Mutexes a thread holds; a thread that ends holding one leaves it abandoned.
struct HeldByThread {
    std::vector<std::shared_ptr<Entry>> entries;
    ~HeldByThread() {
        const auto me = std::this_thread::get_id();
        for (auto& e : entries) {
            std::lock_guard<std::mutex> lk(e->m);
            if (e->owner != me) continue;
            ReleaseFile(*e, kHeld);
            e->owner = {};
            e->count = 0;
            e->cv.notify_one();
        }
    }
    void Add(const std::shared_ptr<Entry>& e) {
        if (std::find(entries.begin(), entries.end(), e) == entries.end()) entries.push_back(e);
    }
};

// Kept under a thread key, not a thread_local with a destructor: registering
// such a destructor takes the loader's lock on first use, so a thread joined
// by a module's destructor during its unload would wait for ever.
pthread_key_t g_heldKey;
pthread_once_t g_heldOnce = PTHREAD_ONCE_INIT;

HeldByThread& HeldByMyThread() {
    pthread_once(&g_heldOnce, [] {
        pthread_key_create(&g_heldKey, [](void* held) { delete static_cast<HeldByThread*>(held); });
    });
    auto* held = static_cast<HeldByThread*>(pthread_getspecific(g_heldKey));
    if (!held) {
        held = new HeldByThread;
        pthread_setspecific(g_heldKey, held);
    }
    return *held;
}

}  // namespace

NamedMutex::NamedMutex(std::string_view name) {
    auto file = detail::EncodeObjectName(name);
    if (!file) {
        error_ = "bad mutex name";
        return;
    }
    const std::string dir = detail::RuntimeDir();
    if (dir.empty()) {
        error_ = "no private runtime folder for named objects";
        return;
    }
    key_ = dir + "/mutex." + *file;
    // Every open object holds a read lock on byte 1: a write lock that cannot
    // be had means another object is open.
    presence_ = open(key_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (presence_ >= 0) {
        existed_ = !detail::OfdLock(presence_, detail::LockKind::Write, 1, 1, false);
        detail::OfdLock(presence_, detail::LockKind::Read, 1, 1, true);
    }
}

NamedMutex::~NamedMutex() {
    if (presence_ >= 0) close(presence_);
}

bool NamedMutex::HeldByMe() const {
    if (!valid()) return false;
    auto e = Find(key_);
    std::lock_guard<std::mutex> lk(e->m);
    return e->owner == std::this_thread::get_id();
}

WaitResult NamedMutex::Wait(std::chrono::milliseconds timeout) {
    if (!valid()) return WaitResult::Failed;
    const bool forever = timeout < std::chrono::milliseconds::zero();
    const auto deadline = Clock::now() + (forever ? std::chrono::milliseconds::zero() : timeout);
    const auto me = std::this_thread::get_id();
    auto e = Find(key_);

    std::unique_lock<std::mutex> lk(e->m);
    if (e->owner == me) {
        ++e->count;
        return WaitResult::Signaled;
    }
    // First among the threads of this process, then against other processes.
    auto freeHere = [&] { return e->owner == std::thread::id(); };
    if (forever) {
        e->cv.wait(lk, freeHere);
    } else if (!e->cv.wait_until(lk, deadline, freeHere)) {
        return WaitResult::Timeout;
    }
    e->owner = me;
    e->count = 1;
    lk.unlock();

    auto giveBack = [&](WaitResult r) {
        std::lock_guard<std::mutex> g(e->m);
        if (e->fd >= 0) close(e->fd);
        e->fd = -1;
        e->owner = {};
        e->count = 0;
        e->cv.notify_one();
        return r;
    };

    int fd = open(key_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return giveBack(WaitResult::Failed);
    }
    {
        std::lock_guard<std::mutex> g(e->m);
        e->fd = fd;
    }
    // The kernel offers no timed wait on a record lock: poll it, briefly at first.
    auto pause = std::chrono::milliseconds(1);
    while (!detail::OfdLock(fd, detail::LockKind::Write, 0, 1, false)) {
        if (errno != EAGAIN) {
            return giveBack(WaitResult::Failed);
        }
        auto now = Clock::now();
        if (!forever && now >= deadline) return giveBack(WaitResult::Timeout);
        auto step = pause;
        if (!forever) step = std::min(step, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                                std::chrono::milliseconds(1));
        std::this_thread::sleep_for(step);
        pause = std::min(pause * 2, std::chrono::milliseconds(8));
    }
    char mark = kFree;
    const bool abandoned = pread(fd, &mark, 1, 0) == 1 && mark == kHeld;
    mark = kHeld;
    ssize_t w = pwrite(fd, &mark, 1, 0);
    (void)w;
    HeldByMyThread().Add(e);
    return abandoned ? WaitResult::Abandoned : WaitResult::Signaled;
}

bool NamedMutex::Release() {
    if (!valid()) return false;
    auto e = Find(key_);
    std::lock_guard<std::mutex> lk(e->m);
    if (e->owner != std::this_thread::get_id() || e->count == 0) return false;
    if (--e->count > 0) return true;
    ReleaseFile(*e, kFree);
    e->owner = {};
    e->cv.notify_one();
    return true;
}

NamedMutexLock::NamedMutexLock(NamedMutex& m, std::chrono::milliseconds timeout) : m_(m), result_(m.Wait(timeout)) {}

NamedMutexLock::~NamedMutexLock() {
    if (acquired()) m_.Release();
}

}  // namespace platform

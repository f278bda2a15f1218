#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core_state.h"
#include "txncore/padlink_entries.h"
#include "txncore/session.h"

namespace txncore {

namespace {

struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

struct Display {
    std::mutex m;  // the list of threads
    std::list<Worker> threads;
    bool open = false;  // under DisplayLock
};

Display& D() {
    static Display* d = new Display;
    return *d;
}

int CustomerDisplayThread(int lamp, std::string amount) {
    std::lock_guard<std::recursive_mutex> g(DisplayLock());
    if (amount.size() > 127) amount.resize(127);
    const PadlinkEntries& p = Padlink();
    if (!p.send_CDSetMoney) return 255;
    if (!p.exitcomport_CD) return 254;
    if (!p.init_CustDisPlay) return 253;
    if (!D().open) {
        if (p.init_CustDisPlay() != 0) return 252;
        D().open = true;
    }
    p.send_CDSetMoney(lamp, amount.c_str());
    return 1;
}

}  // namespace

int ShowCustomerDisplayMoney(int lamp, const char* amount) {
    std::string text = amount ? amount : "";
    std::lock_guard<std::mutex> g(D().m);
    // Threads that have ended are joined here, so the list stays short.
    for (auto it = D().threads.begin(); it != D().threads.end();) {
        if (*it->done) {
            it->thread.join();
            it = D().threads.erase(it);
        } else {
            ++it;
        }
    }
    try {
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread t([lamp, text, done] {
            (void)CustomerDisplayThread(lamp, text);
            *done = true;
        });
        D().threads.push_back(Worker{std::move(t), done});
    } catch (...) {
        return -1;
    }
    return 0;
}

namespace detail {

void JoinDisplayThreads() {
    std::list<Worker> done;
    {
        std::lock_guard<std::mutex> g(D().m);
        done.swap(D().threads);
    }
    for (auto& w : done) w.thread.join();
    std::lock_guard<std::recursive_mutex> g(DisplayLock());
    D().open = false;  // the next start-up loads padlink anew
}

}  // namespace detail
}  // namespace txncore

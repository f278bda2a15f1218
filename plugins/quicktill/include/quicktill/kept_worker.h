#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One thread for a dialog's jobs, made when the dialog opens: a press then
// only wakes it. A thread made on a loaded machine waits for a processor far
// longer than a sleeping one that is woken. Jobs run one after another in the
// order given; the destructor lets the running job end, drops none that was
// given, and joins.
class KeptWorker {
public:
    KeptWorker() = default;
    ~KeptWorker();
    KeptWorker(const KeptWorker&) = delete;
    KeptWorker& operator=(const KeptWorker&) = delete;

    void Start();                        // the thread, if not made yet
    void Post(std::function<void()> job);  // starts the thread when needed

private:
    void Run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::function<void()> job_;
    bool stop_ = false;
    std::thread thread_;
};

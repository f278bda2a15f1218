#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One thread for a window's jobs, made when the window opens or by its first
// job: a press then only wakes it. A thread made on a loaded machine waits for
// a processor far longer than a sleeping one that is woken. Jobs run one after
// another in the order given; Stop and the destructor let the running job
// end, drop none that was given, and join.
class KeptWorker {
public:
    KeptWorker() = default;
    ~KeptWorker() { Stop(); }
    KeptWorker(const KeptWorker&) = delete;
    KeptWorker& operator=(const KeptWorker&) = delete;

    void Start();                          // the thread, if not made yet
    void Post(std::function<void()> job);  // starts the thread when needed
    // Ends the thread as the destructor does; a later Post makes it again.
    // Not from a job.
    void Stop();
    // Waits until no job is given or running. Not from a job.
    void Wait();
    // Wait for at most `limit`: true when nothing is given or running then.
    bool WaitFor(std::chrono::milliseconds limit);
    // A job is given or running.
    bool Busy() const;

private:
    void Run();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::function<void()> job_;
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;
};

#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/wait.h"

namespace platform {

// A mutex shared by name between the processes of the user (CreateMutex with a
// name). Owned by a thread: the holding thread may wait again, from any module
// of its process, and must release as many times. A holder that dies (process
// killed, thread ended) leaves it abandoned: the next waiter gets it with
// WaitResult::Abandoned. Opening does not take it.
class PLATFORM_API NamedMutex {
public:
    explicit NamedMutex(std::string_view name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // False for an empty or overlong name or no usable runtime folder.
    bool valid() const { return !key_.empty(); }
    // Whether another object of this name was open when this one was made, in
    // any process (the original's ERROR_ALREADY_EXISTS): the single-instance test.
    bool alreadyExisted() const { return existed_; }
    // Why the object is not valid. Waits report only WaitResult::Failed, as
    // one object may be shared by threads.
    const std::string& error() const { return error_; }

    WaitResult Wait(std::chrono::milliseconds timeout = kWaitForever);
    // False when the calling thread does not hold it.
    bool Release();
    // Whether the calling thread holds it.
    bool HeldByMe() const;

private:
    std::string key_;   // the lock file's path
    std::string error_;
    int presence_ = -1; // holds a read lock on byte 1 while the object lives
    bool existed_ = false;
};

// Holds a named mutex for a scope; `acquired()` tells whether the wait got it.
class PLATFORM_API NamedMutexLock {
public:
    NamedMutexLock(NamedMutex& m, std::chrono::milliseconds timeout);
    ~NamedMutexLock();
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;
    bool acquired() const { return result_ == WaitResult::Signaled || result_ == WaitResult::Abandoned; }
    WaitResult result() const { return result_; }

private:
    NamedMutex& m_;
    WaitResult result_;
};

}  // namespace platform

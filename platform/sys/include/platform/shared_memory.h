#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform {

enum class [[nodiscard]] SharedMemoryError {
    Ok = 0,
    BadName,       // empty or overlong
    BadSize,       // zero or absurd
    SizeMismatch,  // exists already, smaller than asked for
    SystemError,   // see errorText() and systemError()
    NoView,        // the block is there but cannot be mapped into memory
};

PLATFORM_API const char* SharedMemoryErrorText(SharedMemoryError e);

// A named block of memory shared by the processes of the user (a named file
// mapping on the paging file). Opening creates it zero-filled, or opens it when
// another open object holds it; like the original, it is gone once the last
// object that maps it is closed (also when its process died).
class PLATFORM_API SharedMemory {
public:
    static constexpr std::size_t kMaxSize = std::size_t(1) << 30;

    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    SharedMemoryError Open(std::string_view name, std::size_t size);
    void Close();

    bool isOpen() const { return data_ != nullptr; }
    // Whether Open made the block (ERROR_ALREADY_EXISTS was not the case).
    bool created() const { return created_; }
    void* data() const { return data_; }
    std::size_t size() const { return size_; }
    const std::string& errorText() const { return error_; }
    // The system's error number behind the last SystemError or NoView (0: none).
    int systemError() const { return sysError_; }

private:
    SharedMemoryError Fail(SharedMemoryError e, const std::string& what);

    void* data_ = nullptr;
    std::size_t size_ = 0;
    int lockFd_ = -1;
    bool created_ = false;
    std::string shmName_;
    std::string error_;
    int sysError_ = 0;
};

}  // namespace platform

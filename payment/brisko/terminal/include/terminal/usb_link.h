#pragma once
// The dial-up terminal's USB road: the maker's CComLib, loaded for one command
// from the control's own folder and bound by its five entry points.

#include <cstdint>
#include <filesystem>

#include "platform/event.h"
#include "platform/module.h"

namespace brisko {

inline constexpr const char* kUsbLibraryName = "CComLib.so";

class CUsbLink {
public:
    using OpenFn = int (*)();
    using CloseFn = int (*)(int handle);
    using ReadRxFn = int (*)(int handle, std::uint8_t* buf, int cap);
    using WriteTxFn = int (*)(int handle, const std::uint8_t* buf, int len);
    using ReadWriteFn = int (*)(int handle, const std::uint8_t* request, int requestLen, std::uint8_t* reply,
                                int* replyLen);

    // Loads the library from an absolute folder only; anything else, or a
    // missing entry point, gives load state -1.
    explicit CUsbLink(const std::filesystem::path& folder);
    ~CUsbLink();
    CUsbLink(const CUsbLink&) = delete;
    CUsbLink& operator=(const CUsbLink&) = delete;

    void Open();
    // With a stop event, a stop during the exchange closes the device, which
    // ends the library's wait at once.
    void Exchange(platform::Event* stop = nullptr);
    void Unload();

    std::int32_t handle = 0;
    std::uint8_t reply[1024] = {};
    std::uint8_t send[1024] = {};
    std::int32_t replyLength = 0;
    std::int32_t sendLength = 0;
    std::int32_t lastResult = 0;
    platform::Module library;
    std::int32_t loadState = -1;
    OpenFn CCL_OpenUSB = nullptr;
    CloseFn CCL_CloseUSB = nullptr;
    ReadRxFn CCL_RSReadRx = nullptr;
    WriteTxFn CCL_RSWriteTx = nullptr;
    ReadWriteFn CCL_USBReadWrite = nullptr;
};

}  // namespace brisko

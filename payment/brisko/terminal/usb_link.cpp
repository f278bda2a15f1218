#include "terminal/usb_link.h"

#include <cstring>
#include <thread>

#include "terminal/terminal_link.h"

namespace brisko {

CUsbLink::CUsbLink(const std::filesystem::path& folder) {
    // Only the control's own folder, by absolute path: never the loader's search.
    if (folder.empty() || !folder.is_absolute()) return;
    if (library.Load(folder / kUsbLibraryName) != platform::ModuleError::Ok) return;
    CCL_OpenUSB = library.FindAs<OpenFn>("CCL_OpenUSB");
    CCL_CloseUSB = library.FindAs<CloseFn>("CCL_CloseUSB");
    CCL_RSReadRx = library.FindAs<ReadRxFn>("CCL_RSReadRx");
    CCL_RSWriteTx = library.FindAs<WriteTxFn>("CCL_RSWriteTx");
    CCL_USBReadWrite = library.FindAs<ReadWriteFn>("CCL_USBReadWrite");
    if (CCL_OpenUSB && CCL_CloseUSB && CCL_RSReadRx && CCL_RSWriteTx && CCL_USBReadWrite) {
        loadState = 0;
    } else {
        Unload();
    }
}

CUsbLink::~CUsbLink() {
    Unload();
    WipeSecret(send, sizeof send);
    WipeSecret(reply, sizeof reply);
}

void CUsbLink::Open() {
    handle = loadState == 0 ? CCL_OpenUSB() : 0;
}

void CUsbLink::Exchange(platform::Event* stop) {
    std::memset(reply, 0, sizeof reply);
    replyLength = 0;
    if (loadState != 0) return;
    if (!stop) {
        lastResult = CCL_USBReadWrite(handle, send, sendLength, reply, &replyLength);
        return;
    }
    platform::Event finished;
    std::thread watcher([this, stop, &finished] {
        const auto which = platform::WaitAny({stop, &finished});
        if (which && *which == 0) (void)CCL_CloseUSB(handle);
    });
    lastResult = CCL_USBReadWrite(handle, send, sendLength, reply, &replyLength);
    finished.Set();
    watcher.join();
}

void CUsbLink::Unload() {
    CCL_OpenUSB = nullptr;
    CCL_CloseUSB = nullptr;
    CCL_RSReadRx = nullptr;
    CCL_RSWriteTx = nullptr;
    CCL_USBReadWrite = nullptr;
    loadState = -1;
    library.Free();
}

int TerminalLink::InitDialTerminalUsb() {
    CUsbLink usb(usbLibraryFolder);
    if (usb.loadState != 0) {
        Log("拨号机具打开USB口", "警告");
        return -1;
    }
    Log("拨号机具打开USB口", "信息");
    usb.Open();
    if (usb.handle == 0) {
        (void)Pause(3000);
        Log("拨号机具打开USB口失败", "错误");
        return -1;
    }
    const std::uint8_t request[10] = {0x08, 0x00, '1', '2', '0', '1', '0', '0', '3', '0'};
    std::memcpy(usb.send, request, sizeof request);
    usb.sendLength = sizeof request;
    Log("拨号机具初始化指令发送", "信息");
    usb.Exchange(&trade.stopEvent);
    const std::uint8_t* r = usb.reply;
    if (std::memcmp(r + 2, "1202", 4) != 0 || std::memcmp(r + 6, "98", 2) == 0 ||
        std::memcmp(r + 6, "00", 2) != 0 || std::memcmp(r + 41, "0000", 4) != 0)
        return -1;
    return takeDialIdentity(r, 8, 1);
}

}  // namespace brisko

// The five entry points of the terminal maker's USB library, on libusb.
#include <cstdint>

#include "ccom_session.h"

#define CCOMLIB_API __attribute__((visibility("default")))

namespace {

ccomlib::CComSession& session() {
    static ccomlib::CComSession s(platform::MakeUsbTransport());
    return s;
}

}  // namespace

extern "C" {

CCOMLIB_API int CCL_OpenUSB() noexcept try {
    return session().Open(ccomlib::SettingsFromEnvironment());
} catch (...) {
    return 0;
}

CCOMLIB_API int CCL_CloseUSB(int handle) noexcept try {
    return session().Close(handle);
} catch (...) {
    return ccomlib::kBadArgument;
}

CCOMLIB_API int CCL_RSReadRx(int handle, std::uint8_t* buf, int cap) noexcept try {
    return session().ReadRaw(handle, buf, cap);
} catch (...) {
    return ccomlib::kBadArgument;
}

CCOMLIB_API int CCL_RSWriteTx(int handle, const std::uint8_t* buf, int len) noexcept try {
    return session().WriteRaw(handle, buf, len);
} catch (...) {
    return ccomlib::kBadArgument;
}

CCOMLIB_API int CCL_USBReadWrite(int handle, const std::uint8_t* request, int len, std::uint8_t* reply,
                                     int* replyLen) noexcept try {
    return session().ReadWrite(handle, request, len, reply, replyLen);
} catch (...) {
    return ccomlib::kBadArgument;
}

}  // extern "C"

// A stand-in for the terminal maker's USB library: each exchange goes to the
// dial-up simulator on the pseudo-terminal named by SIM_CCOMLIB_DEVICE.
// Variants: FAKE_CCOMLIB_OPEN_FAILS (no device ever opens) and
// FAKE_CCOMLIB_NO_WRITETX (one entry point missing).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int g_fd = -1;
std::atomic<bool> g_closing{false};  // a close from another thread ends an exchange's wait

int waitMs() {
    const char* v = std::getenv("SIM_CCOMLIB_WAIT_MS");
    return v ? std::atoi(v) : 5000;
}

}  // namespace

FAKE_EXPORT int CCL_OpenUSB() {
#ifdef FAKE_CCOMLIB_OPEN_FAILS
    return 0;
#else
    const char* dev = std::getenv("SIM_CCOMLIB_DEVICE");
    if (!dev) return 0;
    if (g_fd >= 0) ::close(g_fd);
    g_closing = false;
    g_fd = ::open(dev, O_RDWR | O_NOCTTY);
    return g_fd >= 0 ? g_fd + 1 : 0;
#endif
}

FAKE_EXPORT int CCL_CloseUSB(int) {
    g_closing = true;  // the exchange closes the device itself when it sees this
    return 0;
}

namespace {
void closeDevice() {
    if (g_fd >= 0) ::close(g_fd);
    g_fd = -1;
}
}  // namespace

FAKE_EXPORT int CCL_RSReadRx(int, std::uint8_t*, int) {
    return 0;
}

#ifndef FAKE_CCOMLIB_NO_WRITETX
FAKE_EXPORT int CCL_RSWriteTx(int, const std::uint8_t*, int) {
    return 0;
}
#endif

// Writes the frame, reads one plain frame back by its length into the 1024 bytes.
FAKE_EXPORT int CCL_USBReadWrite(int handle, const std::uint8_t* request, int len, std::uint8_t* reply,
                                 int* replyLen) {
    if (handle != g_fd + 1 || g_fd < 0 || !request || !reply) return -1;
    if (::write(g_fd, request, static_cast<std::size_t>(len)) != len) return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs());
    int got = 0, need = 2;
    while (got < need && std::chrono::steady_clock::now() < until) {
        if (g_closing) {
            closeDevice();
            return -4;
        }
        pollfd p{g_fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t r = ::read(g_fd, reply + got, static_cast<std::size_t>(1024 - got));
        if (r <= 0) continue;
        got += static_cast<int>(r);
        if (got >= 2) need = 2 + (reply[0] | (reply[1] << 8));
        if (need > 1024) return -2;
    }
    if (replyLen) *replyLen = got;
    closeDevice();
    return got >= need ? 0 : -3;
}

// Unloading the library closes a device left open.
__attribute__((destructor)) static void closeOnUnload() {
    closeDevice();
}

// The error state and the caller's windows.
#include <mutex>
#include <string>

#include "core_state.h"
#include "txncore/exports.h"
#include "txncore/session.h"

using namespace txncore;

TXNCORE_API int GetPayError(char* bankCode5, char* frontEndCode5, char* message512) try {
    return ReadPayError(bankCode5, frontEndCode5, message512);
} catch (...) {
    return 0;
}

TXNCORE_API const char* GetPayError_char() try {
    // A library buffer, overwritten by the next call, as callers expect.
    static std::mutex lock;
    static char buffer[512];
    std::lock_guard<std::mutex> g(lock);
    const std::string text = PayErrorText();
    text.copy(buffer, sizeof buffer - 1);
    buffer[text.size() < sizeof buffer ? text.size() : sizeof buffer - 1] = '\0';
    return buffer;
} catch (...) {
    return "0";
}

TXNCORE_API int do_EChangeHWN(std::uint64_t cardNumberWindow, std::uint64_t messageWindow,
                              std::uint64_t pinEchoWindow) try {
    SetWindows({pinEchoWindow, cardNumberWindow, messageWindow});
    return 0;
} catch (...) {
    return 0;
}

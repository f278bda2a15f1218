#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/plugin_abi.h"

struct HostContext;
namespace platform {
class Event;
}

// A byte flag that workers write while the window reads it; copies as a value.
struct AtomicFlag {
    std::atomic<std::uint8_t> value;
    AtomicFlag(std::uint8_t v = 0) : value(v) {}
    AtomicFlag(const AtomicFlag& o) : value(o.value.load()) {}
    AtomicFlag& operator=(const AtomicFlag& o) {
        value.store(o.value.load());
        return *this;
    }
    AtomicFlag& operator=(std::uint8_t v) {
        value.store(v);
        return *this;
    }
    operator std::uint8_t() const { return value.load(); }
};

// The plug-in's process-wide parameters: set by the exports, read by the
// window and the payment roads. They survive between openings.
struct TillState {
    std::string appendValue;  // "APENDVALUE"
    int checkPos = 0;         // "CHECKPOS"
    int limitCode = 1;        // "LIMITIP": 1 allows the card roads and their keys
    AtomicFlag network = 1;       // "NETWORK"; the network check
    AtomicFlag terminal = 1;      // "POS"; the terminal check
    std::string url;              // "URL": kept only
    std::uint8_t merchant = 0;    // "MERCHAN": operator permission
    void* paymentLibrary = nullptr;            // "DLL": the host's txncore
    platform::Event* terminalEvent = nullptr;  // "EVENT"
    std::uint64_t mainWindow = 0;              // "MAINHANDLE"
    PayWayList payWays;
    HostContext* hostContext = nullptr;        // from ShowDlg, kept after it
};

// This module's application profile name: the "HotKey" section lives under
// HKEY_CURRENT_USER\Software\Briskolerr\quicktill (the pages kit has its own).
inline constexpr const char* kTillProfileModule = "quicktill";

TillState& Till();
// Back to the defaults (tests that keep the library loaded).
void ResetTill();

// Names compared exactly; flags are true only for "TRUE", integers are the
// text's decimal value (0 when not numeric); other names are ignored.
void StoreTillParam(const char* name, const char* value);
void StoreTillHandle(const char* name, void* handle);
// The network flag for 1, the terminal flag for any other selector.
std::uint8_t ReadConnect(int which);

// A value of config.xml's Info section under the program directory, or the
// fallback when it is missing or empty.
std::string InfoSetting(const HostContext* ctx, const char* key, const std::string& fallback);

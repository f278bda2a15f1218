#pragma once

#include <cstdint>
#include <string>

#include "base/plugin_abi.h"

struct HostContext;
namespace platform {
class Event;
}

// The values the exports keep for the window. The host loads the library for
// one showing, so every showing starts from these defaults.
struct ExpoState {
    std::string appendValue;                   // "APENDVALUE", sent as "AddonDomain"
    int checkPos = 0;                          // "CHECKPOS"
    int limitIp = 0;                           // "LIMITIP"
    void* paymentLibrary = nullptr;            // "DLL": the host's txncore, not ours to free
    platform::Event* terminalEvent = nullptr;  // "EVENT": not ours to close
    std::uint64_t mainWindow = 0;              // "MAINHANDLE": kept only
    HostContext* hostContext = nullptr;        // ShowDlg
};

// The application profile: HKEY_CURRENT_USER\Software\Briskolerr\expodesk, its
// hot keys in the section "ZHotKey".
inline constexpr const char* kExpoProfileModule = "expodesk";
inline constexpr const char* kExpoHotKeySection = "ZHotKey";

ExpoState& Expo();
void ResetExpo();

// Names compared exactly; integers are the text's leading decimal value (0
// without digits); other names are ignored.
void StoreExpoParam(const char* name, const char* value);
void StoreExpoHandle(const char* name, void* handle);

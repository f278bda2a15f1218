/*
 * Keeps named texts and handles in one shared state object, from which the payment hand-off is
 * later filled. Names that match nothing are ignored.
 */
#include "expodesk/expo_state.h"

#include <cstdlib>
#include <cstring>

ExpoState& Expo() {
    static ExpoState state;
    return state;
}

void ResetExpo() { Expo() = ExpoState{}; }

// A null value resets the field to empty or 0, and a text without a leading number also stores 0.
void StoreExpoParam(const char* name, const char* value) {
    if (!name) return;
    ExpoState& s = Expo();
    if (std::strcmp(name, "APENDVALUE") == 0) s.appendValue = value ? value : "";
    else if (std::strcmp(name, "CHECKPOS") == 0) s.checkPos = value ? std::atoi(value) : 0;
    else if (std::strcmp(name, "LIMITIP") == 0) s.limitIp = value ? std::atoi(value) : 0;
}

void StoreExpoHandle(const char* name, void* handle) {
    if (!name) return;
    ExpoState& s = Expo();
    if (std::strcmp(name, "DLL") == 0) s.paymentLibrary = handle;
    else if (std::strcmp(name, "EVENT") == 0) s.terminalEvent = static_cast<platform::Event*>(handle);
    else if (std::strcmp(name, "MAINHANDLE") == 0) s.mainWindow = reinterpret_cast<std::uintptr_t>(handle);
}

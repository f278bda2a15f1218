#pragma once

#include <array>

#include "platform/ui/types.h"

// What a hot key does in the window.
enum class HotKeyAction {
    FocusSearch, ClearCart, Up, Down, Command, Increase, RoundOff, Decrease, Delete
};

struct CounterHotKey {
    int id;
    const char* vkEntry;
    const char* skEntry;
    unsigned defaultVk;
    HotKeyAction action;
    int command;  // the button of a Command action
};

// In registration order: ids 1 to 13, then 17, 18, 20 and 19; ids 19 and 20
// take their values crosswise ("vk20" for 19, "vk19" for 20).
extern const std::array<CounterHotKey, 17> kCounterHotKeys;
// Read and given their defaults, but never registered.
struct ProfileOnlyKey {
    const char* vkEntry;
    unsigned defaultVk;
};
extern const std::array<ProfileOnlyKey, 3> kProfileOnlyKeys;

// The settings dialog's default modifiers (hot-key control bits), written
// when missing; the window reads a missing one as none.
unsigned DefaultHotKeyFlags(const char* skEntry);

// Every key of the table from the profile onto `hwnd`: a 0 key value is
// written with its default; a refused key is tried once more after
// unregistering its id, then left out.
void RegisterCounterHotKeys(platform::ui::Hwnd hwnd);
void UnregisterCounterHotKeys(platform::ui::Hwnd hwnd);
// The stand-in for the settings dialog's start-up: missing keys and
// modifiers written with their defaults.
void WriteDefaultHotKeys();

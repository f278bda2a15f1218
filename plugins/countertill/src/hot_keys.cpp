#include "countertill/hot_keys.h"

#include <cstring>

#include "countertill/till_state.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/ui/input_hooks.h"

using A = HotKeyAction;

const std::array<CounterHotKey, 17> kCounterHotKeys = {{
    {1, "vk1", "sk1", 113, A::FocusSearch, 0},    // F2
    {2, "vk2", "sk2", 27, A::ClearCart, 0},       // Esc
    {3, "vk3", "sk3", 38, A::Up, 0},              // Up
    {4, "vk4", "sk4", 111, A::Command, 25567},    // numeric-pad /
    {5, "vk5", "sk5", 40, A::Down, 0},            // Down
    {6, "vk6", "sk6", 111, A::Command, 25483},    // Ctrl + numeric-pad /
    {7, "vk7", "sk7", 107, A::Increase, 0},       // numeric-pad +
    {8, "vk8", "sk8", 114, A::RoundOff, 0},       // F3
    {9, "vk9", "sk9", 109, A::Decrease, 0},       // numeric-pad -
    {10, "vk10", "sk10", 13, A::Command, 25481},  // Enter
    {11, "vk11", "sk11", 46, A::Delete, 0},       // Del
    {12, "vk12", "sk12", 115, A::Command, 25482}, // F4
    {13, "vk13", "sk13", 116, A::Command, 25484}, // F5
    {17, "vk17", "sk17", 72, A::Command, 25563},  // Ctrl + H
    {18, "vk18", "sk18", 84, A::Command, 25469},  // Ctrl + T
    {20, "vk19", "sk19", 112, A::Command, 35158}, // F1
    {19, "vk20", "sk20", 75, A::Command, 25509},  // Ctrl + K
}};

const std::array<ProfileOnlyKey, 3> kProfileOnlyKeys = {{{"vk14", 112}, {"vk15", 113}, {"vk16", 114}}};

unsigned DefaultHotKeyFlags(const char* sk) {
    for (const char* ctrl : {"sk6", "sk17", "sk18", "sk20"})
        if (std::strcmp(sk, ctrl) == 0) return 2;
    for (const char* ext : {"sk3", "sk5", "sk9"})
        if (std::strcmp(sk, ext) == 0) return 8;
    return 0;
}

void RegisterCounterHotKeys(platform::ui::Hwnd hwnd) {
    using namespace hotkeys;
    auto keyAt = [](std::size_t i) {
        const CounterHotKey& k = kCounterHotKeys[i];
        return ProfileKey{k.vkEntry, k.skEntry, k.defaultVk, 0};
    };
    auto profileOnly = [] {
        for (const auto& k : kProfileOnlyKeys)
            if (GetProfileInt(kProfileModule, kHotKeySection, k.vkEntry, 0) == 0)
                (void)WriteProfileInt(kProfileModule, kHotKeySection, k.vkEntry, int(k.defaultVk));
    };
    for (std::size_t i = 0; i < kCounterHotKeys.size(); ++i) {
        if (kCounterHotKeys[i].id == 17) profileOnly();
        (void)RegisterProfileHotKey(hwnd, kProfileModule, keyAt(i), kCounterHotKeys[i].id);
    }
}

void UnregisterCounterHotKeys(platform::ui::Hwnd hwnd) {
    for (const auto& k : kCounterHotKeys) (void)platform::ui::UnregisterHotKey(hwnd, k.id);
}

void WriteDefaultHotKeys() {
    using namespace hotkeys;
    for (const auto& k : kCounterHotKeys) {
        if (GetProfileInt(kProfileModule, kHotKeySection, k.vkEntry, 0) == 0)
            (void)WriteProfileInt(kProfileModule, kHotKeySection, k.vkEntry, int(k.defaultVk));
        if (GetProfileInt(kProfileModule, kHotKeySection, k.skEntry, -1) == -1)
            (void)WriteProfileInt(kProfileModule, kHotKeySection, k.skEntry, int(DefaultHotKeyFlags(k.skEntry)));
    }
}

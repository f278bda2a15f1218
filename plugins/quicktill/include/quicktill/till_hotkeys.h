#pragma once

#include <array>

#include "platform/ui/types.h"

struct HostContext;

// What each of the window's hot keys does; the window dispatches on it.
enum class TillKeyAction {
    Close, Settings, Nothing, FocusAmount, Continue, BankCard, Cash, QuickCard, Increase, Decrease, Reset, Delete,
    Up, Down, StoredValue, WeChat, Alipay
};

// One hot key of the window: its profile entries ("HotKey" section of this
// module), the key used when the profile has none, when it is registered and
// what it does. Pay keys act only while their button is enabled.
struct TillHotKey {
    int id;
    const char* vkEntry;
    const char* skEntry;
    unsigned fallbackVk;
    int condition;  // index into the pay-way bytes, or one of the kWhen* values
    TillKeyAction action;
    int button;     // the pay button that must be enabled, 0 for none
};
inline constexpr int kWhenAlways = -1, kWhenStoredValue = -2;

// In the order of registration: when two share a key, the earlier holds it.
extern const std::array<TillHotKey, 17> kTillHotKeys;

// Registers the keys whose conditions hold on `hwnd`: a profile key of 0
// (low word) is replaced by the fallback, written back; a refused key is
// skipped. The bank-card and quick-pay keys need limit code 1.
void RegisterTillHotKeys(platform::ui::Hwnd hwnd, const HostContext* ctx, int limitCode);
// Ids 1 to 11, 13 to 15 and 18 to 21, registered or not.
void UnregisterTillHotKeys(platform::ui::Hwnd hwnd);
const TillHotKey* FindTillHotKey(int id);

#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HostContext;

// The quick cashier's seventeen shortcuts: names, profile entries of the
// "HotKey" section, the two default columns, the hot-key ids and when each is
// registered. Modifiers are the hot-key control's bits (1 Shift, 2 Ctrl,
// 4 Alt, 8 extended).
enum class KeyCondition { Always, CashPay, LimitBankPay, LimitVipPay, StoredValue, WeiXin, AliPay };

struct ShortcutEntry {
    const char* name;
    int control;
    const char* vkEntry;
    const char* skEntry;
    unsigned desktopVk, desktopFlags, laptopVk, laptopFlags;
    int hotKeyId;
    KeyCondition condition;
    const char* captionPrefix;
};

inline constexpr int kShortcutCount = 17;
extern const std::array<ShortcutEntry, kShortcutCount> kShortcuts;

struct KeyChoice {
    unsigned vk = 0;
    unsigned flags = 0;
    friend bool operator==(const KeyChoice& a, const KeyChoice& b) { return a.vk == b.vk && a.flags == b.flags; }
};
using KeyTable = std::array<KeyChoice, kShortcutCount>;

// Empty when the table may be saved, else the warning: an empty key among
// entries 1 to 15, or a pair with the same key (the later partner up to 16).
std::string CheckKeyTable(const KeyTable& keys);

// Two or three modifiers become Ctrl (the extended bit is kept).
unsigned CombineModifiers(unsigned flags);

// Whether the entry is registered on the window for these pay ways and limit code.
bool ShortcutApplies(const ShortcutEntry& e, const HostContext& ctx, int limitCode);
// The order in which a save registers the entries (indexes into kShortcuts).
extern const std::array<int, kShortcutCount> kRegistrationOrder;

// The captions a save sends to the window (control id, text), from each
// entry's key text as its control shows it.
std::vector<std::pair<int, std::string>> ShortcutCaptions(const std::array<std::string, kShortcutCount>& keyTexts);

// ShortcutRemark.dat: first-start flag, keyboard type, window maximised. A
// missing file gives nullopt; a short one reads '0' for the absent flags.
inline constexpr const char* kRemarkFile = "ShortcutRemark.dat";
std::optional<std::string> ReadRemark(const std::filesystem::path& programDir);
bool WriteRemark(const std::filesystem::path& programDir, const std::string& flags);

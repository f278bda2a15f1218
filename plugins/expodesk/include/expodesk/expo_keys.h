#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The thirteen keys of the exhibition cashier, in the settings dialog's
// order: positions 1 to 10 the cashier window's (registered as its hot keys),
// 11 to 13 the payment form's (stored and checked only). Modifiers are the
// hot-key control's bits (1 Shift, 2 Ctrl, 4 Alt, 8 extended).
struct ExpoKey {
    const char* name;   // in messages
    const char* label;  // in the dialog
    int field;          // the dialog's hot-key control
    int profile;        // n of "vk<n>" and "sk<n>"
    unsigned defaultVk, defaultFlags;
    int hotKeyId;  // 0: not registered
};

inline constexpr int kExpoKeyCount = 13, kCashierKeyCount = 10;
extern const std::array<ExpoKey, kExpoKeyCount> kExpoKeys;

// The window's hot-key ids, their function.
enum ExpoHotKey {
    kHkHome = 1, kHkSettings, kHkSearch, kHkDownload, kHkSelect, kHkPay, kHkRestart, kHkDelete, kHkUp, kHkDown
};
// The ids released when the window loses the activation, in that order.
inline constexpr int kUnregisterOrder[kCashierKeyCount] = {1, 3, 7, 2, 6, 9, 10, 4, 8, 5};

struct KeyValue {
    unsigned vk = 0;
    unsigned flags = 0;
    friend bool operator==(const KeyValue& a, const KeyValue& b) { return a.vk == b.vk && a.flags == b.flags; }
};
using ExpoKeyTable = std::array<KeyValue, kExpoKeyCount>;

// The profile entries of a key. Only a missing value takes the default: a
// stored modifier set of 0 is "no modifier".
std::string VkEntry(const ExpoKey& k);
std::string SkEntry(const ExpoKey& k);
// Reads a key; `writeMissing` writes the defaults of the missing values.
KeyValue ReadProfileKey(const ExpoKey& k, bool writeMissingVk, bool writeMissingSk);
void WriteProfileKey(const ExpoKey& k, const KeyValue& v);
// The entry of a hot-key id among positions 1 to 10.
const ExpoKey& KeyOfHotKeyId(int id);

// Empty when the table may be saved, else the refusal: a key missing, or two
// equal keys within one group (the cashier's 1 to 10, the form's 11 to 13).
std::string CheckExpoKeys(const ExpoKeyTable& keys);

// The captions a save sends to the window (control id, text) from the key
// texts of the thirteen positions (Up, Down, Left, Right shown as arrows for
// positions 3 and 4).
std::vector<std::pair<int, std::string>> ExpoCaptions(std::array<std::string, kExpoKeyCount> keyTexts);

// ShortcutRemark.dat of the program directory: the first-start flag, the
// keyboard kind and the maximise flag, one byte each. nullopt when it cannot
// be opened; a shorter file gives what it holds.
inline constexpr const char* kRemarkFileName = "ShortcutRemark.dat";
std::optional<std::string> ReadRemarkBytes(const std::filesystem::path& programDir);
bool WriteRemarkBytes(const std::filesystem::path& programDir, const std::string& bytes);
// What the settings do when the cashier window starts: with the file there,
// its first-start byte set and the missing profile values written with their
// defaults; without it nothing.
void CompleteKeyProfile(const std::filesystem::path& programDir);
// The window opens maximised when the third byte is '1'.
bool RemarkMaximises(const std::optional<std::string>& bytes);

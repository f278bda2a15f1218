/*
 * Turns one table of shortcut keys into stored settings, refusal texts and screen captions. Each
 * key's code and flags live in a profile section under two entries, and the table's defaults stand
 * in where an entry is missing. A separate remark file of three characters sits in the program
 * directory: the third decides whether the window opens maximised, and CompleteKeyProfile sets the
 * first to '1' when it was '0'.
 */
#include "expodesk/expo_keys.h"

#include <fstream>

#include "expodesk/expo_state.h"
#include "hotkeys/hotkey_profile.h"

// Order matters: CheckExpoKeys splits the table at kCashierKeyCount, ExpoCaptions takes its texts
// by the same positions, and KeyOfHotKeyId falls back to the first row.
const std::array<ExpoKey, kExpoKeyCount> kExpoKeys{{
    {"展位编号/名称", "展位编号/名称", 25510, 3, 113, 0, 3},
    {"重新收银", "重新收银", 25511, 7, 27, 0, 7},
    {"向上选择列表", "向上选择列表", 25512, 9, 38, 8, 9},
    {"向下选择列表", "向下选择列表", 25513, 10, 40, 8, 10},
    {"选择展位", "选择展位", 25514, 5, 13, 0, 5},
    {"删除展位", "删除展位", 25515, 8, 46, 0, 8},
    {"确认付款", "确定付款", 25518, 6, 13, 2, 6},
    {"返回首页", "返回首页", 25517, 1, 116, 0, 1},
    {"展位下载", "展位下载", 25516, 4, 84, 2, 4},
    {"快捷键设置", "快捷键设置", 25519, 2, 75, 2, 2},
    {"现金收银", "现金收银", 25520, 12, 112, 0, 0},
    {"银行卡收银", "银行卡收银", 25521, 11, 113, 0, 0},
    {"银翼速递", "银翼速递", 25522, 13, 114, 0, 0},
}};

// Profile number 7 gives the entries "vk7" and "sk7".
std::string VkEntry(const ExpoKey& k) { return "vk" + std::to_string(k.profile); }
std::string SkEntry(const ExpoKey& k) { return "sk" + std::to_string(k.profile); }

namespace {

// The fallback -1 marks a missing entry, because 0 is a valid value for the flags.
int ReadValue(const std::string& entry) {
    return hotkeys::GetProfileInt(kExpoProfileModule, kExpoHotKeySection, entry, -1);
}

void WriteValue(const std::string& entry, unsigned value) {
    // Each write is a synced file: a value already held is left alone.
    if (ReadValue(entry) != int(value))
        (void)hotkeys::WriteProfileInt(kExpoProfileModule, kExpoHotKeySection, entry, int(value));
}

}  // namespace

// Starts from the defaults and replaces code and flags separately, so a profile holding just one
// of the two gives a mix. The write switches only store a missing default; the returned value is
// the same either way.
KeyValue ReadProfileKey(const ExpoKey& k, bool writeMissingVk, bool writeMissingSk) {
    KeyValue v{k.defaultVk, k.defaultFlags};
    const int vk = ReadValue(VkEntry(k)), sk = ReadValue(SkEntry(k));
    // A key code 0 is no key at all; the settings never save one.
    if (vk > 0) v.vk = unsigned(vk);
    else if (writeMissingVk) WriteValue(VkEntry(k), k.defaultVk);
    // Zero is accepted here, unlike for the code: it means a key without modifiers.
    if (sk >= 0) v.flags = unsigned(sk);
    else if (writeMissingSk) WriteValue(SkEntry(k), k.defaultFlags);
    return v;
}

void WriteProfileKey(const ExpoKey& k, const KeyValue& v) {
    WriteValue(VkEntry(k), v.vk);
    WriteValue(SkEntry(k), v.flags);
}

const ExpoKey& KeyOfHotKeyId(int id) {
    for (const auto& k : kExpoKeys)
        if (k.hotKeyId == id) return k;
    return kExpoKeys[0];
}

// Gives an empty text when the keys are acceptable, otherwise the first refusal found. The two
// groups are compared separately: the defaults use code 113 with flags 0 for both 展位编号/名称 and
// 银行卡收银, which a single group would refuse.
std::string CheckExpoKeys(const ExpoKeyTable& keys) {
    auto group = [&](int first, int end) -> std::string {
        for (int j = first; j < end; ++j) {
            // Tested before the pairs, so two unset keys are reported as empty and not as equal.
            if (keys[std::size_t(j)].vk == 0) return std::string(kExpoKeys[std::size_t(j)].name) + "快捷键设置不能为空";
            for (int l = j + 1; l < end; ++l)
                if (keys[std::size_t(j)] == keys[std::size_t(l)])
                    return std::string(kExpoKeys[std::size_t(j)].name) + "与" + kExpoKeys[std::size_t(l)].name +
                           "快捷键设置相同,请重新设置!";
        }
        return "";
    };
    std::string refusal = group(0, kCashierKeyCount);
    return refusal.empty() ? group(kCashierKeyCount, kExpoKeyCount) : refusal;
}

// Pairs control ids with their new captions. The key texts come by value because the arrow
// replacement changes them.
std::vector<std::pair<int, std::string>> ExpoCaptions(std::array<std::string, kExpoKeyCount> k) {
    for (std::size_t i : {2u, 3u})
        for (const auto& [word, arrow] : {std::pair<const char*, const char*>{"Up", "↑"}, {"Down", "↓"},
                                          {"Left", "←"}, {"Right", "→"}})
            if (k[i] == word) k[i] = arrow;
    // Positions count from 1: position 7 reads k[6], so "Ctrl+Enter" there gives
    // "确认付款(Ctrl+Enter)".
    auto part = [&](const char* name, int position) { return std::string(name) + "(" + k[std::size_t(position - 1)] + ")"; };
    const std::string help = part("展位编号/名称", 1) + "," + part("展位下载", 9) + "," + part("快捷键设置", 10) + "," +
                             part("选择展位", 5) + "," + part("删除展位", 6) + "," + part("返回首页", 8) + "," +
                             part("重新收银", 2) + "," + part("确认付款", 7) + "," + part("向上选择列表", 3) + "," +
                             part("向下选择列表", 4);
    return {{1177, part("展位编号/名称", 1)},
            {1181, "(注:" + k[4] + "或者双击选择展位)"},
            {1012, " " + part("确认付款", 7)},
            {1174, part("返回首页", 8)},
            {1100, part("快捷键设置", 10)},
            {34817, part("展位下载", 9)},
            {1164, help}};
}

// No value means the file could not be opened; a short file gives a shorter text.
std::optional<std::string> ReadRemarkBytes(const std::filesystem::path& programDir) {
    std::ifstream in(programDir / kRemarkFileName, std::ios::binary);
    if (!in) return std::nullopt;
    char bytes[3] = {};
    in.read(bytes, 3);
    return std::string(bytes, std::size_t(in.gcount()));
}

bool WriteRemarkBytes(const std::filesystem::path& programDir, const std::string& bytes) {
    std::ofstream out(programDir / kRemarkFileName, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closed before the stream is tested, so an error while flushing also counts as a failure.
    out.close();
    return bool(out);
}

bool RemarkMaximises(const std::optional<std::string>& bytes) { return bytes && bytes->size() >= 3 && (*bytes)[2] == '1'; }

void CompleteKeyProfile(const std::filesystem::path& programDir) {
    auto bytes = ReadRemarkBytes(programDir);
    if (!bytes) return;
    // Pads a short file: an empty one becomes "000" and is then written back as "100".
    bytes->resize(3, '0');
    if ((*bytes)[0] == '0') {
        (*bytes)[0] = '1';
        (void)WriteRemarkBytes(programDir, *bytes);
    }
    for (const auto& k : kExpoKeys) (void)ReadProfileKey(k, true, true);
}

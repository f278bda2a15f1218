// The thirteen keys: the save's refusals, the profile's missing values, the
// captions, and ShortcutRemark.dat.

#include <gtest/gtest.h>

#include <cstdlib>

#include "expodesk/expo_keys.h"
#include "expodesk/expo_state.h"
#include "hotkeys/hotkey_profile.h"
#include "testkit/temp_dir.h"

namespace {

// Checks the rules for the cashier's keys on plain tables, on a profile kept in a temporary
// registry and on a remark file in a temporary folder. Defaults builds the table that the refusal
// cases each change in one place. Registry must be alive before a test touches the profile,
// because it redirects the registry root. Reading the profile with -1 as the fallback is how the
// tests tell an entry that was never written from one that holds a value.
ExpoKeyTable Defaults() {
    ExpoKeyTable t;
    for (int i = 0; i < kExpoKeyCount; ++i) t[std::size_t(i)] = {kExpoKeys[std::size_t(i)].defaultVk, kExpoKeys[std::size_t(i)].defaultFlags};
    return t;
}

// The folder is declared first because root is initialised from its path. On the way out root goes
// first, so the variable never names a folder already removed while this object is being
// destroyed.
struct Registry {
    testkit::TempDir dir;
    testkit::ScopedEnv root{"SUITE_REGISTRY_ROOT", dir.str()};
};

}  // namespace

TEST(ExpoKeys, SaveRefusals) {
    EXPECT_EQ(CheckExpoKeys(Defaults()), "");  // F2 once per group
    // 113 is F2, 112 is F1 and the flag 2 is Ctrl. Position 6 clashes with the F2 of position 1,
    // and position 13 with the F1 of the express key. Position 12 has F2 by default without
    // clashing with position 1, since the two are in different groups.
    const struct {
        int position;  // 1-based; the key set on it
        KeyValue key;
        const char* refusal;
    } cases[] = {
        {1, {0, 0}, "展位编号/名称快捷键设置不能为空"},
        {6, {113, 0}, "展位编号/名称与删除展位快捷键设置相同,请重新设置!"},
        {12, {0, 0}, "银行卡收银快捷键设置不能为空"},
        {13, {112, 0}, "现金收银与银翼速递快捷键设置相同,请重新设置!"},
        {12, {113, 2}, ""},  // Ctrl+F2 differs from F2
    };
    for (const auto& c : cases) {
        ExpoKeyTable t = Defaults();
        t[std::size_t(c.position - 1)] = c.key;
        EXPECT_EQ(CheckExpoKeys(t), c.refusal) << c.position;
    }
    // Each position is empty here, yet one text comes back: the check stops at its first refusal,
    // and that is for position 1.
    ExpoKeyTable empty{};
    EXPECT_EQ(CheckExpoKeys(empty), "展位编号/名称快捷键设置不能为空");
}

TEST(ExpoKeys, OnlyAMissingValueTakesTheDefault) {
    Registry reg;
    const ExpoKey& pay = kExpoKeys[6];  // vk6/sk6, Ctrl+Enter by default
    // With both switches off the default is returned but nothing is stored, as the next line
    // shows.
    EXPECT_EQ(ReadProfileKey(pay, false, false), (KeyValue{13, 2}));
    EXPECT_EQ(hotkeys::GetProfileInt(kExpoProfileModule, kExpoHotKeySection, "vk6", -1), -1);
    // The first switch stores a missing vk value and the second a missing sk value. With only the
    // first on, vk6 becomes 13 while sk6 stays absent.
    EXPECT_EQ(ReadProfileKey(pay, true, false), (KeyValue{13, 2}));
    EXPECT_EQ(hotkeys::GetProfileInt(kExpoProfileModule, kExpoHotKeySection, "vk6", -1), 13);
    EXPECT_EQ(hotkeys::GetProfileInt(kExpoProfileModule, kExpoHotKeySection, "sk6", -1), -1);
    WriteProfileKey(pay, {120, 0});  // F9 alone stays F9
    // A stored 0 counts as a value. If it were taken for missing, the default flag 2 would come in
    // and F9 would turn into Ctrl+F9.
    EXPECT_EQ(ReadProfileKey(pay, true, true), (KeyValue{120, 0}));
}

TEST(ExpoKeys, CaptionsFromTheKeyTexts) {
    // The texts stand in the order of the key table. The last three, F1, F2 and F3, belong to the
    // other group and have no place in the captions, where the F2 shown comes from the first text.
    std::array<std::string, kExpoKeyCount> t{"F2", "Esc", "Up", "Down", "Enter", "Delete", "Ctrl+Enter",
                                             "F5", "Ctrl+T", "Ctrl+K", "F1", "F2", "F3"};
    const auto c = ExpoCaptions(t);
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0], (std::pair<int, std::string>{1177, "展位编号/名称(F2)"}));
    EXPECT_EQ(c[1], (std::pair<int, std::string>{1181, "(注:Enter或者双击选择展位)"}));
    EXPECT_EQ(c[2], (std::pair<int, std::string>{1012, " 确认付款(Ctrl+Enter)"}));
    EXPECT_EQ(c[3], (std::pair<int, std::string>{1174, "返回首页(F5)"}));
    EXPECT_EQ(c[4], (std::pair<int, std::string>{1100, "快捷键设置(Ctrl+K)"}));
    EXPECT_EQ(c[5], (std::pair<int, std::string>{34817, "展位下载(Ctrl+T)"}));
    // The long line writes Up and Down as arrows, while the other keys keep their texts.
    EXPECT_EQ(c[6].second,
              "展位编号/名称(F2),展位下载(Ctrl+T),快捷键设置(Ctrl+K),选择展位(Enter),删除展位(Delete),返回首页(F5),"
              "重新收银(Esc),确认付款(Ctrl+Enter),向上选择列表(↑),向下选择列表(↓)");
}

TEST(ExpoKeys, RemarkFileBytes) {
    testkit::TempDir dir;
    // A missing file gives no bytes at all, and that is accepted by RemarkMaximises as the normal
    // size.
    EXPECT_FALSE(ReadRemarkBytes(dir.path()));
    EXPECT_FALSE(RemarkMaximises(ReadRemarkBytes(dir.path())));
    const struct {
        const char* bytes;
        bool maximised;
    } cases[] = {{"1", false}, {"11", false}, {"001", true}, {"110", false}, {"0011", true}};
    // The third byte alone decides. 110 stays normal, 0011 maximises, and the texts of one or two
    // bytes have no third byte and stay normal.
    for (const auto& c : cases) {
        dir.write(kRemarkFileName, c.bytes);
        EXPECT_EQ(RemarkMaximises(ReadRemarkBytes(dir.path())), c.maximised) << c.bytes;
    }
}

TEST(ExpoKeys, StartCompletesTheProfileAndMarksTheFirstStart) {
    Registry reg;
    testkit::TempDir dir;
    CompleteKeyProfile(dir.path());  // no file: nothing
    EXPECT_EQ(hotkeys::GetProfileInt(kExpoProfileModule, kExpoHotKeySection, "vk1", -1), -1);
    dir.write(kRemarkFileName, "011");
    CompleteKeyProfile(dir.path());
    // The first byte goes from 0 to 1 and the two after it are kept, so marking the first start
    // doesn't lose the size setting.
    EXPECT_EQ(dir.read(kRemarkFileName), "111");
    for (const auto& k : kExpoKeys) {
        EXPECT_EQ(hotkeys::GetProfileInt(kExpoProfileModule, kExpoHotKeySection, VkEntry(k), -1), int(k.defaultVk));
        EXPECT_EQ(hotkeys::GetProfileInt(kExpoProfileModule, kExpoHotKeySection, SkEntry(k), -1), int(k.defaultFlags));
    }
}

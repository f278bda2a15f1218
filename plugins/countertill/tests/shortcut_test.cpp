// The hot-key settings: the refusals, the presets and the profile, the help
// text, the remark file, and the dialog over an owner window that takes the
// keys and texts.

#include <gtest/gtest.h>

#include <fstream>

#include "countertill/shortcut_dlg.h"
#include "countertill/till_state.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/app_profile.h"
#include "platform/registry.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "plughost/modal_steps.h"
#include "testkit/temp_dir.h"

using namespace platform::ui;

namespace {

// Builds a whole table from one preset's columns, in the order of kShortcutSettings, so an index
// into the result is also an index into the settings.
ShortcutTable Defaults(bool notebook) {
    ShortcutTable t;
    for (int i = 0; i < kShortcutKeys; ++i) {
        const ShortcutSetting& s = kShortcutSettings[std::size_t(i)];
        t[std::size_t(i)] = {notebook ? s.notebookVk : s.desktopVk, notebook ? s.notebookFlags : s.desktopFlags};
    }
    return t;
}

// Gives -1 for a missing entry. The tests store no -1 themselves, so it can't be mistaken for a
// value.
int Stored(const char* entry) { return hotkeys::GetProfileInt(kProfileModule, hotkeys::kHotKeySection, entry, -1); }
void Store(const char* entry, int v) { (void)hotkeys::WriteProfileInt(kProfileModule, hotkeys::kHotKeySection, entry, v); }

// The counter cashier window as the dialog sees it: the help label, the
// hot keys and captions it is sent.
struct Owner : Window {
    Static help;
    std::vector<int> hotKeys;
    std::vector<std::pair<int, std::string>> captions;
    LResult WindowProc(const Message& m) override {
        // Both messages are noted and still handed to the base class, so the window behaves as it
        // would without the recording.
        if (m.id == WM_HOTKEY) hotKeys.push_back(int(m.wParam));
        if (m.id == WM_SHORTCUT_CAPTION) captions.emplace_back(int(m.lParam), m.text);
        return Window::WindowProc(m);
    }
};

// The order of the members matters: `registry` and `programDir` are built from `dir`, so the
// folder has to come first, and it is destroyed after them.
struct ShortcutFixture : ::testing::Test {
    testkit::TempDir dir{"countertill-keys"};
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
    std::string programDir = dir.path().string() + "/";
    Owner owner;
    std::vector<std::string> boxes;

    void SetUp() override {
        ASSERT_TRUE(owner.Create("owner", WS_POPUP | WS_VISIBLE, {0, 0, 300, 200}, nullptr));
        // The label carries id 25477 and is a child of the owner; the dialog tests read the
        // rewritten help text from it.
        ASSERT_TRUE(owner.help.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 300, 40}, &owner, 25477));
        WriteRemark("000");
        // Each box is kept as "caption|text" and answered at once with IDOK, so no test waits for
        // a cashier.
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c.caption + "|" + c.text);
            return IDOK;
        });
    }
    void TearDown() override {
        // The hook captures this fixture and must not outlive it. The keys are released too,
        // because saving or cancelling the dialog leaves them registered on the owner. A setting
        // with hotKeyId 0 has none to release.
        SetMessageBoxHook({});
        for (const ShortcutSetting& s : kShortcutSettings)
            if (s.hotKeyId) (void)UnregisterHotKey(owner.GetSafeHwnd(), s.hotKeyId);
    }
    void WriteRemark(const std::string& bytes) {
        std::ofstream(dir.path() / "ShortcutRemark.dat", std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Remark() {
        // A file that can't be opened reads as an empty string, which fails the comparison with
        // the three expected digits.
        std::ifstream in(dir.path() / "ShortcutRemark.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // DoModal blocks until the dialog ends, so the script has to stand before it. The result is
    // the code the dialog ended with: IDOK after a save, IDCANCEL after a cancel.
    int RunDialog(std::vector<ModalStep> steps) {
        CShortcutDlg dlg(&owner, programDir);
        ModalSteps script(owner.GetSafeHwnd(), std::move(steps), CShortcutDlg::kCancel);
        return dlg.DoModal();
    }
    // The reference cast throws on another kind of window, while the pointer cast below gives
    // null. That makes IsDlg the one fit for asking and Dlg the one for use after it.
    static CShortcutDlg& Dlg(Window& w) { return dynamic_cast<CShortcutDlg&>(w); }
    static bool IsDlg(Window& w) { return dynamic_cast<CShortcutDlg*>(&w) != nullptr; }
};

}  // namespace

TEST(ShortcutRules, RefusalsComeKeyByKeyAndTheGroupsApart) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, ShortcutValue>> changes;  // index, new key
        std::string refusal;
    };
    // Indexes count from 0, so entry vk4 is index 3. In the fifth case index 2 repeats the 113 of
    // index 0 and index 4 is empty: the pair is refused, since the check reaches it first. Key 113
    // with modifier 2 is no repeat of a plain 113.
    const Case cases[] = {
        {"desktop defaults: pad / and Ctrl + pad /, F1 twice across the groups", {}, ""},
        {"单品打折 cleared", {{3, {0, 0}}}, "单件商品打折快捷键不能设置为空, 请检查设置是否正确"},
        {"the last window key cleared", {{16, {0, 0}}}, "快捷键设置快捷键不能设置为空, 请检查设置是否正确"},
        {"重新收银 on the search key", {{1, {113, 0}}}, "商品编号与重新收银快捷键相同, 请检查设置是否正确"},
        {"the pair before a later empty key", {{4, {0, 0}}, {2, {113, 0}}}, "商品编号与向上选择列表快捷键相同, 请检查设置是否正确"},
        {"same key, other modifier", {{1, {113, 2}}}, ""},
        {"within the form's keys", {{18, {112, 0}}}, "现金收银与银行卡支付快捷键相同, 请检查设置是否正确"},
        {"a form key empty", {{19, {0, 0}}}, "银翼速递快捷键不能设置为空, 请检查设置是否正确"},
    };
    for (const Case& c : cases) {
        // A fresh copy of the defaults for each case, so that one case's changes don't reach the
        // next.
        ShortcutTable t = Defaults(false);
        for (const auto& [i, v] : c.changes) t[std::size_t(i)] = v;
        EXPECT_EQ(CheckShortcutTable(t), c.refusal) << c.what;
    }
    EXPECT_EQ(CheckShortcutTable(Defaults(true)), "");
}

TEST(ShortcutRules, PresetsAndTheHelpText) {
    // The pairs are key code and modifier bits: 2 is Ctrl and 8 marks an extended key. Index 6
    // gets the 8 in both presets, though its key differs, 187 on a notebook and 107 on a desktop.
    EXPECT_EQ(PresetValue(kShortcutSettings[3], true), (ShortcutValue{191, 0}));
    EXPECT_EQ(PresetValue(kShortcutSettings[6], true), (ShortcutValue{187, 8}));
    EXPECT_EQ(PresetValue(kShortcutSettings[8], true), (ShortcutValue{189, 8}));
    EXPECT_EQ(PresetValue(kShortcutSettings[6], false), (ShortcutValue{107, 8})) << "sk7 extended on both";
    EXPECT_EQ(PresetValue(kShortcutSettings[8], false), (ShortcutValue{109, 8}));
    EXPECT_EQ(PresetValue(kShortcutSettings[5], false), (ShortcutValue{111, 2}));

    std::array<std::string, kShortcutKeys> texts;
    // This control is never created as a window; it just turns key codes into their names.
    CHotKeyExt key;
    for (int i = 0; i < kShortcutKeys; ++i) {
        const ShortcutSetting& s = kShortcutSettings[std::size_t(i)];
        key.SetHotKey(s.desktopVk, s.desktopFlags);
        texts[std::size_t(i)] = key.GetHotKeyText();
    }
    // The name of key 107 is taken from the control instead of being spelled out, so the check
    // holds whatever the control calls it.
    key.SetHotKey(107, 0);
    const std::string help = ShortcutHelpText(texts);
    // rfind from position 0 can match at the start alone, so this tests a prefix.
    EXPECT_EQ(help.rfind("商品编号/商品简拼(F2),增加数量(" + key.GetHotKeyText() + "),", 0), 0u) << help;
    EXPECT_NE(help.find("应收金额抹零(F3),\n\n保存订单(F4),返回(F5),重新收银(Esc),"), std::string::npos) << help;
    EXPECT_NE(help.find("快捷键设置(Ctrl+K),无商品收银(F1)。"), std::string::npos) << help;
}

TEST_F(ShortcutFixture, StoredValuesOutOfRangeFallBackAndAreWrittenBack) {
    const ShortcutSetting& s = kShortcutSettings[0];
    struct Case {
        int vk, sk;  // -1: not stored
        ShortcutValue read;
    };
    // The two halves are judged apart: stored 0/0 reads as {9, 0}, as key 0 falls back while
    // modifier 0 is valid. Key 254 and modifier 15 still pass; 999 and 16 don't.
    for (const Case c : {Case{-1, -1, {9, 4}}, Case{0, 0, {9, 0}}, Case{113, 2, {113, 2}}, Case{999, 99, {9, 4}},
                         Case{-7, 16, {9, 4}}, Case{254, 15, {254, 15}}}) {
        SCOPED_TRACE(std::to_string(c.vk) + "/" + std::to_string(c.sk));
        // Through the registry, which drops the key's pending flush first: the
        // folder removed behind it races the flush's temporary file.
        (void)platform::reg::DeleteKey(platform::reg::Root::CurrentUser,
                                       platform::AppProfile{kProfileModule, hotkeys::kProfileCompany}.SectionPath(
                                           hotkeys::kHotKeySection));
        if (c.vk != -1) Store("vk1", c.vk);
        if (c.sk != -1) Store("sk1", c.sk);
        EXPECT_EQ(LoadShortcut(s, {9, 4}), c.read);
        // What was read is also what is stored afterwards, even where nothing was stored before.
        EXPECT_EQ(Stored("vk1"), int(c.read.vk));
        EXPECT_EQ(Stored("sk1"), int(c.read.flags));
    }
}

TEST_F(ShortcutFixture, TheHiddenStartUpWritesTheDefaultsAndTheFirstUseMarkOnly) {
    // A value there before the start-up shows that just the missing entries are filled.
    Store("vk4", 70);  // the cashier's own key stays
    RunShortcutStartup(&owner, programDir);
    EXPECT_EQ(Remark(), "100");
    EXPECT_EQ(Stored("vk4"), 70);
    EXPECT_EQ(Stored("vk1"), 113);
    EXPECT_EQ(Stored("sk6"), 2);
    EXPECT_EQ(Stored("storedvaluevk"), 115);
    EXPECT_FALSE(platform::ui::testing::PressHotKey(0, 113)) << "nothing registered";
    WriteRemark("011");
    RunShortcutStartup(&owner, programDir);
    // The first digit is set and the other two keep their values, "011" to "111".
    EXPECT_EQ(Remark(), "111");
    EXPECT_TRUE(boxes.empty());
}

// 确定 refuses in the table's order and stores nothing; then it stores,
// registers on the owner and rewrites its help text and the file.
TEST_F(ShortcutFixture, SaveChecksStoresRegistersAndTellsTheOwner) {
    EXPECT_EQ(RunDialog({{IsDlg,
                          [&](Window& w) {
                              CShortcutDlg& d = Dlg(w);
                              EXPECT_EQ(d.GetWindowText(), "快捷键设置");
                              d.key(3).SetHotKey(0, 0);
                              // Sent, not posted: the refusal is over when the call returns and
                              // the dialog still stands, so the next key can be changed straight
                              // away.
                              d.SendMessage(WM_COMMAND, CShortcutDlg::kSave);
                              d.key(3).SetHotKey(111, 0);
                              d.key(1).SetHotKey(113, 0);
                              d.SendMessage(WM_COMMAND, CShortcutDlg::kSave);
                              // Entry vk2 belongs to key(1), which was just set to 113 on screen;
                              // the store still has Esc, 27.
                              EXPECT_EQ(Stored("vk2"), 27) << "nothing stored while refused";
                              d.key(1).SetHotKey(117, 0);  // F6
                              dynamic_cast<Button&>(*d.GetDlgItem(CShortcutDlg::kMaximize)).SetCheck(1);
                              // Posted, because this save succeeds and ends the dialog; it is
                              // handled after the step has returned.
                              d.PostMessage(WM_COMMAND, CShortcutDlg::kSave);
                          }}}),
              IDOK);
    EXPECT_EQ(boxes, (std::vector<std::string>{"快捷键设置失败|单件商品打折快捷键不能设置为空, 请检查设置是否正确",
                                               "快捷键设置失败|商品编号与重新收银快捷键相同, 请检查设置是否正确"}));
    EXPECT_EQ(Stored("vk2"), 117);
    // The box ticked above sets the third digit, and the first marks the settings as used.
    EXPECT_EQ(Remark(), "101");
    // A press is posted to the window holding the key, so the owner sees it after the pump. It
    // receives the hot-key id, 2, not the key code.
    EXPECT_TRUE(platform::ui::testing::PressHotKey(0, 117));
    PumpMessages();
    EXPECT_EQ(owner.hotKeys, std::vector<int>{2});
    const std::string help = owner.help.GetWindowText();
    EXPECT_NE(help.find("重新收银(F6)"), std::string::npos) << help;
    ASSERT_EQ(owner.captions.size(), 10u);
    EXPECT_EQ(owner.captions.front(), (std::pair<int, std::string>{25470, "商品编号/商品简拼(F2):"}));
    EXPECT_EQ(owner.captions.back(), (std::pair<int, std::string>{25509, "快捷键设置(Ctrl+K)"}));
}

// A keyboard button writes its set at once; a cancel then registers the
// stored keys and leaves the help text as it was.
TEST_F(ShortcutFixture, TheNotebookSetStaysAfterACancel) {
    WriteRemark("100");
    owner.help.SetWindowText("before");
    EXPECT_EQ(RunDialog({{IsDlg,
                          [&](Window& w) {
                              w.SendMessage(WM_COMMAND, CShortcutDlg::kNotebook);
                              EXPECT_EQ(owner.help.GetWindowText().rfind("商品编号/商品简拼(F2)", 0), 0u);
                              // The button has just rewritten the label. Putting the old text back
                              // shows whether the cancel rewrites it again.
                              owner.help.SetWindowText("before");
                              unsigned vk = 0, flags = 0;
                              Dlg(w).key(3).GetHotKey(vk, flags);
                              EXPECT_EQ(vk, 191u);
                              w.PostMessage(WM_COMMAND, CShortcutDlg::kCancel);
                          }}}),
              IDCANCEL);
    for (const auto& [entry, value] : {std::pair<const char*, int>{"vk4", 191}, {"vk7", 187}, {"vk9", 189},
                                       {"sk7", 8}, {"sk9", 8}, {"sk6", 2}})
        EXPECT_EQ(Stored(entry), value) << entry;
    // The second digit records the notebook set, and the cancel doesn't take it back.
    EXPECT_EQ(Remark(), "110");
    EXPECT_EQ(owner.help.GetWindowText(), "before");
    EXPECT_TRUE(platform::ui::testing::PressHotKey(0, 191)) << "the stored key registered by the cancel";
}

// A letter typed alone becomes Ctrl and the letter; the release goes no further.
TEST_F(ShortcutFixture, ALetterAloneBecomesCtrlAndTheLetter) {
    // The expectations below sit inside a step; if the dialog never came up they would be skipped
    // unnoticed, and this flag shows that they ran.
    bool seen = false;
    RunDialog({{IsDlg, [&](Window& w) {
                    CHotKeyExt& k = Dlg(w).key(16);
                    platform::ui::testing::SetFocusTo(k.GetSafeHwnd());
                    platform::ui::testing::PressKey(k.GetSafeHwnd(), 'J');
                    // The key press goes through the message queue, so the control has the new
                    // value after the pump.
                    PumpMessages();
                    EXPECT_EQ(k.GetHotKeyCode(), unsigned('J'));
                    EXPECT_EQ(k.GetHotKeyFlags(), HOTKEYF_CONTROL);
                    for (int i = 0; i < 21; ++i) {  // every control draws in 宋体 12
                        const LogFont f = Dlg(w).key(i).GetFont();
                        EXPECT_EQ(f.lfHeight, 12) << i;
                        EXPECT_EQ(f.lfWeight, FW_NORMAL) << i;
                        EXPECT_STREQ(f.lfFaceName, "宋体") << i;
                    }
                    seen = true;
                }}});
    EXPECT_TRUE(seen);
}

// Another window holding a key: its registration fails (tried once more),
// the others are made, and the save goes through without a message.
TEST_F(ShortcutFixture, AKeyHeldElsewhereIsNotReported) {
    Window other;
    ASSERT_TRUE(other.Create("other", WS_POPUP, {0, 0, 10, 10}, nullptr));
    // 113 is F2, the default of the first setting, so the dialog's own registration of that key is
    // bound to clash.
    ASSERT_TRUE(RegisterHotKey(other.GetSafeHwnd(), 1, 0, 113));
    EXPECT_EQ(RunDialog({{IsDlg, [](Window& w) { w.PostMessage(WM_COMMAND, CShortcutDlg::kSave); }}}), IDOK);
    EXPECT_TRUE(boxes.empty());
    // Ctrl+K answering shows that the failed F2 did not stop the registrations after it.
    EXPECT_TRUE(platform::ui::testing::PressHotKey(MOD_CONTROL, 'K')) << "the other keys registered";
    (void)UnregisterHotKey(other.GetSafeHwnd(), 1);
}

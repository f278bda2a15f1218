/*
 * Holds the till's shortcut keys: a table of defaults, the dialog that edits them, and the path
 * between the profile, the key controls and the hot keys registered on the owner window. LoadKeys
 * is the hub: it reads a key from the profile, fills a missing one from a default, shows it in its
 * control and, while m_bRegister is on, registers it. Save, cancel and the keyboard buttons set
 * that switch first and then call LoadKeys, which leaves it on. Three bytes in ShortcutRemark.dat
 * keep the first start, the keyboard type and the maximise choice. RunShortcutStartup runs the
 * same set-up unseen.
 */
#include "countertill/shortcut_dlg.h"

#include <fstream>

#include "countertill/till_state.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/ui/dc.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window_frame.h"

using namespace platform::ui;

// Defaults: desktop vk / bits, notebook vk / bits.
const std::array<ShortcutSetting, kShortcutKeys> kShortcutSettings{{
    {1, "商品编号/简称输入框", 25510, "vk1", "sk1", 113, 0, 113, 0, "商品编号"},   // F2
    {2, "重新收银", 25511, "vk2", "sk2", 27, 0, 27, 0, "重新收银"},               // Esc
    {3, "向上选择列表", 25512, "vk3", "sk3", 38, 8, 38, 8, "向上选择列表"},         // Up
    {4, "单品打折", 25513, "vk4", "sk4", 111, 0, 191, 0, "单件商品打折"},           // pad / ; /
    {5, "向下选择列表", 25514, "vk5", "sk5", 40, 8, 40, 8, "向下选择列表"},         // Down
    {6, "整单打折", 25515, "vk6", "sk6", 111, 2, 191, 2, "整单打折"},               // Ctrl + the same
    {7, "增加购买数量", 25518, "vk7", "sk7", 107, 0, 187, 0, "增加购买数量"},       // pad + ; =
    {8, "应收金额抹零", 25517, "vk8", "sk8", 114, 0, 114, 0, "应收金额抹零"},       // F3
    {9, "减少购买数量", 25516, "vk9", "sk9", 109, 8, 189, 0, "减少购买数量"},       // pad - ; -
    {10, "确认付款/下一步", 25519, "vk10", "sk10", 13, 0, 13, 0, "确认付款"},       // Enter
    {11, "删除所选商品", 25520, "vk11", "sk11", 46, 0, 46, 0, "删除所选商品"},      // Del
    {12, "保存订单", 25521, "vk12", "sk12", 115, 0, 115, 0, "保存订单"},            // F4
    {13, "返回", 25522, "vk13", "sk13", 116, 0, 116, 0, "返回首页"},                // F5
    {17, "会员认证", 34509, "vk17", "sk17", 72, 2, 72, 2, "会员认证"},              // Ctrl + H
    {18, "商品下载", 34508, "vk18", "sk18", 84, 2, 84, 2, "商品下载"},              // Ctrl + T
    {20, "无商品收银", 35231, "vk19", "sk19", 112, 0, 112, 0, "无商品收银"},        // F1
    {19, "快捷键设置", 34507, "vk20", "sk20", 75, 2, 75, 2, "快捷键设置"},          // Ctrl + K
    {0, "现金收银", 25527, "vk14", "sk14", 112, 0, 112, 0, "现金收银"},
    {0, "银行卡支付", 25526, "vk15", "sk15", 113, 0, 113, 0, "银行卡支付"},
    {0, "银翼速递", 25525, "vk16", "sk16", 114, 0, 114, 0, "银翼速递"},
    {0, "商户储值卡", 25543, "storedvaluevk", "storedvaluesk", 115, 0, 115, 0, "商户储值卡"},
}};

namespace {

constexpr ColorRef kWhite = Rgb(255, 255, 255), kHead = Rgb(62, 62, 255);
// An index into kShortcutSettings, not the number in the row's first field, which is 17 here.
// Reordering the table means changing this as well.
constexpr int kMemberKey = 13;  // 会员认证: stored, not shown
// Leaves out HOTKEYF_EXT, which marks an extended key and is no modifier.
constexpr unsigned kModifiers = HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT;

// Compares keys inside [from, to) only and returns the text of the first problem, or an empty
// string. A key that is 0 is reported before it is compared with later ones.
std::string CheckGroup(const ShortcutTable& keys, int from, int to) {
    for (int i = from; i < to; ++i) {
        const ShortcutValue& k = keys[std::size_t(i)];
        if (k.vk == 0) return std::string(kShortcutSettings[std::size_t(i)].name) + "快捷键不能设置为空, 请检查设置是否正确";
        for (int j = i + 1; j < to; ++j)
            if (keys[std::size_t(j)] == k)
                return std::string(kShortcutSettings[std::size_t(i)].name) + "与" + kShortcutSettings[std::size_t(j)].name +
                       "快捷键相同, 请检查设置是否正确";
    }
    return {};
}

LogFont SongTi(bool bold) {
    LogFont f;
    f.lfHeight = 12;
    f.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    f.SetFaceName("宋体");
    return f;
}

// Tries the key as it stands; after a refusal it drops what the owner holds under this id and
// tries once more. The control's flag bits are not the bits RegisterHotKey takes, so they are
// converted first.
void RegisterOn(Hwnd owner, int id, const ShortcutValue& v) {
    const unsigned mods = HotKeyFlagsToModifiers(v.flags);
    if (RegisterHotKey(owner, id, mods, v.vk)) return;
    (void)UnregisterHotKey(owner, id);
    (void)RegisterHotKey(owner, id, mods, v.vk);  // a second refusal is not reported
}

}  // namespace

// The window's keys and the payment form's keys are checked apart, so one key may serve in both
// groups: the defaults use F2 (113) for 商品编号 and for 银行卡支付.
std::string CheckShortcutTable(const ShortcutTable& keys) {
    std::string refusal = CheckGroup(keys, 0, kWindowKeys);
    return refusal.empty() ? CheckGroup(keys, kWindowKeys, kShortcutKeys) : refusal;
}

// The value a keyboard button writes, which is not quite the table row: "sk7", and on a notebook
// "sk9", get the extended bit. 增加购买数量 on the desktop is 107 with 0 in the table and 107 with 8
// here.
ShortcutValue PresetValue(const ShortcutSetting& s, bool notebook) {
    ShortcutValue v{notebook ? s.notebookVk : s.desktopVk, notebook ? s.notebookFlags : s.desktopFlags};
    const std::string sk = s.skEntry;
    if (sk == "sk7" || (notebook && sk == "sk9")) v.flags = HOTKEYF_EXT;
    return v;
}

// Key code and modifier are judged separately, and a missing one is written back so that the
// profile becomes complete. With 300 and 2 stored and a fallback of 113 with 0, the result is 113
// with 2, and only the 113 is written.
ShortcutValue LoadShortcut(const ShortcutSetting& s, const ShortcutValue& fallback) {
    using namespace hotkeys;
    ShortcutValue v;
    // Key codes 1 to 254 and the control's four bits; anything else stored
    // (a damaged profile) reads as missing. A stored modifier 0 is "none".
    const int vk = GetProfileInt(kProfileModule, kHotKeySection, s.vkEntry, 0);
    if (vk < 1 || vk > 254) {
        v.vk = fallback.vk;
        (void)WriteProfileInt(kProfileModule, kHotKeySection, s.vkEntry, int(v.vk));
    } else {
        v.vk = unsigned(vk);
    }
    // The default is -1 here, not 0 as for the key code, because a stored 0 is a valid modifier
    // value.
    const int sk = GetProfileInt(kProfileModule, kHotKeySection, s.skEntry, -1);
    if (sk < 0 || sk > 15) {
        v.flags = fallback.flags;
        (void)WriteProfileInt(kProfileModule, kHotKeySection, s.skEntry, int(v.flags));
    } else {
        v.flags = unsigned(sk);
    }
    return v;
}

// Expects the texts in table order. The numbers follow the vk entries, not the first field: k(19)
// is t[15], the row with "vk19" and hot key id 20, and k(20) is t[16], the row with "vk20" and id
// 19.
std::string ShortcutHelpText(const std::array<std::string, kShortcutKeys>& t) {
    // By profile number n: k(n) is t[n - 1] up to 13; 17 to 20 follow on.
    auto k = [&](int n) { return t[std::size_t(n <= 13 ? n - 1 : n - 4)]; };
    return "商品编号/商品简拼(" + k(1) + ")," + "增加数量(" + k(7) + ")," + "减少数量(" + k(9) + ")," + "删除商品(" +
           k(11) + ")," + "单品打折(" + k(4) + ")," + "整单打折(" + k(6) + ")," + "应收金额抹零(" + k(8) + ")," +
           "\n\n" + "保存订单(" + k(12) + ")," + "返回(" + k(13) + ")," + "重新收银(" + k(2) + ")," + "确认付款(" +
           k(10) + ")," + "快捷键设置(" + k(20) + ")," + "无商品收银(" + k(19) + ")" + "。";
}

// Returns three characters in every case, so callers may index 0 to 2 unchecked. A missing file
// gives "000", and a shorter one keeps '0' in the places it does not fill. The folder must end in
// its separator, since the file name is appended directly.
std::string ReadShortcutRemark(const std::string& programDir) {
    std::string bytes(3, '0');
    if (programDir.empty()) return bytes;
    std::ifstream in(programDir + "ShortcutRemark.dat", std::ios::binary);
    in.read(bytes.data(), 3);
    return bytes;
}

bool WriteShortcutRemark(const std::string& programDir, const std::string& bytes) {
    if (programDir.empty() || bytes.size() < 3) return false;  // never beside whatever the current folder is
    std::ofstream out(programDir + "ShortcutRemark.dat", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), 3);
    // Closed before the state is tested, so that a failure while flushing also counts as a failed
    // write.
    out.close();
    return bool(out);
}

CShortcutDlg::CShortcutDlg(Window* owner, std::string programDir, bool hidden)
    : Dialog(owner), m_owner(owner), m_programDir(std::move(programDir)), m_bHidden(hidden) {
    SetTemplate("快捷键设置", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{620, 420});
}

CShortcutDlg::~CShortcutDlg() {
    // The hook's function captures this object, so it must not outlive it. OnDestroy removes it as
    // well; this covers a window that still exists here.
    if (IsWindow()) SetInputPreTranslateHook(this, nullptr);
}

void CShortcutDlg::CreateControls() {
    constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
    m_lblMainHead.Create("收银主界面快捷键", kChild, {20, 10, 200, 28}, this, 25562);
    m_lblFunction.Create("功能说明", kChild, {20, 30, 140, 46}, this, 26100);
    m_lblKey.Create("热键", kChild, {144, 30, 290, 46}, this, 26101);
    m_lblPayHead.Create("付款主界面快捷键", WS_CHILD, {20, 296, 200, 314}, this, 25557);
    m_lblPayHead.ShowWindow(SW_HIDE);  // with the whole payment-form section
    // Counts the visible keys only, so a hidden one leaves no gap in the two columns. For i = 14
    // the member key has been skipped and shown is 13: row 6, column 1, so top 218 and left 320.
    int shown = 0;
    for (int i = 0; i < kShortcutKeys; ++i) {
        const ShortcutSetting& s = kShortcutSettings[std::size_t(i)];
        // The member key and the payment form's keys are kept but not shown.
        const bool visible = i < kWindowKeys && i != kMemberKey;
        const int row = visible ? shown / 2 : 0, col = visible ? shown % 2 : 0;
        if (visible) ++shown;
        const int top = visible ? 50 + row * 28 : 320, left = 20 + col * 300;
        const std::uint32_t style = visible ? kChild : WS_CHILD;
        m_labels[std::size_t(i)].Create(s.label, style, {left, top + 3, left + 120, top + 21}, this, 26000 + i);
        // Hidden keys get a control too, because LoadKeys, OnSave and UpdateOwnerTexts go through
        // m_keys for the whole table. A save thus writes their values back and also checks them
        // for empty and equal keys.
        m_keys[std::size_t(i)].Create("", style | WS_TABSTOP, {left + 124, top, left + 274, top + 22}, this, s.control);
        if (!visible) {
            m_labels[std::size_t(i)].ShowWindow(SW_HIDE);
            m_keys[std::size_t(i)].ShowWindow(SW_HIDE);
        }
    }
    m_lblHint.Create("提示:点击输入框后按下要设置的按键", kChild, {20, 282, 600, 298}, this, 25558);
    m_radioDesktop.Create("台式键盘", kChild | BS_AUTORADIOBUTTON, {20, 310, 120, 330}, this, kDesktop);
    m_radioNotebook.Create("笔记本键盘", kChild | BS_AUTORADIOBUTTON, {130, 310, 240, 330}, this, kNotebook);
    m_lblNote.Create("(备注:相互切换,则快捷键还原为初始值)", kChild, {250, 312, 600, 330}, this, 25565);
    m_checkMaximize.Create("柜台收银界面默认最大化", kChild | BS_AUTOCHECKBOX, {20, 340, 300, 360}, this, kMaximize);
    m_btnOk.Create("确定", kChild | WS_TABSTOP, {380, 376, 480, 406}, this, kSave);
    m_btnCancel.Create("取消", kChild | WS_TABSTOP, {500, 376, 600, 406}, this, kCancel);
    for (CUIButton* b : {&m_btnOk, &m_btnCancel}) {
        b->SetBitmaps(12024, 12021, 12025, 12024, false);
        b->SetFontHeight(13);
    }
}

// The order matters: LoadKeys fills the controls, so they must exist, and it needs the keyboard
// type, so the remark bytes must be read before it.
bool CShortcutDlg::OnInitDialog() {
    SetWindowText("快捷键设置");
    (void)SetWindowIcons(GetSafeHwnd(), 5, 5);
    CreateControls();
    m_remark = ReadShortcutRemark(m_programDir);
    // Byte 0 turns from '0' to '1' at the first start; bytes 1 and 2 are written back as they were
    // read.
    if (m_remark[0] == '0') {
        m_remark[0] = '1';
        (void)WriteShortcutRemark(m_programDir, m_remark);
    }
    // Anything but '0' in byte 1 means notebook, while byte 2 needs exactly '1' to tick the
    // maximise box.
    const bool notebook = m_remark[1] != '0';
    LoadKeys(notebook);  // the switch was off: nothing registered
    m_radioDesktop.SetCheck(notebook ? 0 : 1);
    m_radioNotebook.SetCheck(notebook ? 1 : 0);
    m_checkMaximize.SetCheck(m_remark[2] == '1' ? 1 : 0);
    // Two or three modifiers are no key here: they become Ctrl.
    for (CHotKeyExt& k : m_keys) {
        k.SetFont(SongTi(false));
        k.SetRules(HKCOMB_SC | HKCOMB_SA | HKCOMB_CA | HKCOMB_SCA, HOTKEYF_CONTROL);
    }
    if (m_bHidden) {
        EndDialog(IDCANCEL);  // the start-up only: never shown
        return true;
    }
    // Set only for a dialog that is really shown, as the hidden start-up has returned above.
    // OnDestroy takes it off again.
    SetInputPreTranslateHook(this, [this](const Message& m) { return PreTranslate(m); });
    return true;
}

// Takes each key from the profile, or from a fallback where the profile has no usable value. The
// fallback is the table's default for the keyboard, or with controlsAsDefaults what the control
// holds now, so a save whose profile write did not take still keeps the cashier's key.
void CShortcutDlg::LoadKeys(bool notebook, bool controlsAsDefaults) {
    const Hwnd owner = m_owner ? m_owner->GetSafeHwnd() : 0;
    for (int i = 0; i < kShortcutKeys; ++i) {
        const ShortcutSetting& s = kShortcutSettings[std::size_t(i)];
        ShortcutValue fallback{notebook ? s.notebookVk : s.desktopVk, notebook ? s.notebookFlags : s.desktopFlags};
        if (controlsAsDefaults) m_keys[std::size_t(i)].GetHotKey(fallback.vk, fallback.flags);
        const ShortcutValue v = LoadShortcut(s, fallback);
        m_keys[std::size_t(i)].SetHotKey(v.vk, v.flags);
        // Hot keys belong to the owner's window, not to this dialog, so they work after it closes.
        // Rows with id 0, the payment form's keys, are shown and stored but not registered here.
        if (m_bRegister && s.hotKeyId && owner) RegisterOn(owner, s.hotKeyId, v);
    }
    // The switch ends up on whatever it was before, so a caller that wants no registration must
    // turn it off before the call.
    m_bRegister = true;
}

void CShortcutDlg::OnSave() {
    ShortcutTable keys;
    for (int i = 0; i < kShortcutKeys; ++i) m_keys[std::size_t(i)].GetHotKey(keys[std::size_t(i)].vk, keys[std::size_t(i)].flags);
    // Checked before anything is written: on a refusal the profile, the hot keys and the file stay
    // as they were and the dialog stays open.
    const std::string refusal = CheckShortcutTable(keys);
    if (!refusal.empty()) {
        MessageBox(GetSafeHwnd(), refusal, "快捷键设置失败", MB_OK | MB_ICONWARNING);
        return;
    }
    using namespace hotkeys;
    for (int i = 0; i < kShortcutKeys; ++i) {
        const ShortcutSetting& s = kShortcutSettings[std::size_t(i)];
        (void)WriteProfileInt(kProfileModule, kHotKeySection, s.vkEntry, int(keys[std::size_t(i)].vk));
        (void)WriteProfileInt(kProfileModule, kHotKeySection, s.skEntry, int(keys[std::size_t(i)].flags));
    }
    m_bRegister = true;
    // Byte 1 already holds the keyboard picked in this dialog, since OnKeyboard updates it at
    // once.
    LoadKeys(m_remark[1] != '0', true);
    m_bRegister = false;
    m_remark[2] = m_checkMaximize.GetCheck() ? '1' : '0';
    (void)WriteShortcutRemark(m_programDir, m_remark);
    // Must come before EndDialog, because the texts are read from the key controls.
    UpdateOwnerTexts();
    EndDialog(IDOK);
}

void CShortcutDlg::OnCancel() {
    // The stored keys of the current keyboard back on the owner.
    m_bRegister = true;
    // Reads the profile and not the controls, so keys typed but not saved are dropped here.
    LoadKeys(m_remark[1] != '0');
    EndDialog(IDCANCEL);
}

// A keyboard button replaces the cashier's keys at once, in the profile and
// the file; a later cancel keeps them.
void CShortcutDlg::OnKeyboard(bool notebook) {
    using namespace hotkeys;
    for (const ShortcutSetting& s : kShortcutSettings) {
        const ShortcutValue v = PresetValue(s, notebook);
        (void)WriteProfileInt(kProfileModule, kHotKeySection, s.vkEntry, int(v.vk));
        (void)WriteProfileInt(kProfileModule, kHotKeySection, s.skEntry, int(v.flags));
    }
    // Off, so the new keys are loaded into the controls without being registered; OnSave or
    // OnCancel registers them later.
    m_bRegister = false;
    LoadKeys(notebook);
    m_remark[1] = notebook ? '1' : '0';
    (void)WriteShortcutRemark(m_programDir, m_remark);
    UpdateOwnerTexts();
}

// Shows the keys held by the controls in the owner's help text and captions. Call it after
// LoadKeys, or the owner shows the previous keys.
void CShortcutDlg::UpdateOwnerTexts() {
    if (!m_owner || !m_owner->IsWindow()) return;
    std::array<std::string, kShortcutKeys> texts;
    for (int i = 0; i < kShortcutKeys; ++i) texts[std::size_t(i)] = m_keys[std::size_t(i)].GetHotKeyText();
    if (Window* help = m_owner->GetDlgItem(25477)) {
        help->Invalidate();
        help->SetWindowText(ShortcutHelpText(texts));
    }
    // The numbers in texts are table positions, so this list depends on the order of
    // kShortcutSettings: texts[13] is 会员认证, the row with id 17.
    const std::pair<int, std::string> captions[] = {
        {25470, "商品编号/商品简拼(" + texts[0] + "):"}, {25567, "单品打折(" + texts[3] + ")"},
        {25483, "整单打折(" + texts[5] + ")"},           {25481, "确认付款(" + texts[9] + ")"},
        {25482, "保存订单(" + texts[11] + ")"},          {25484, "返回(" + texts[12] + ")"},
        {25563, "会员认证(" + texts[13] + ")"},          {25469, "商品下载(" + texts[14] + ")"},
        {35158, "无商品收银(" + texts[15] + ")"},        {25509, "快捷键设置(" + texts[16] + ")"}};
    for (const auto& [id, text] : captions)
        (void)SendTextMessage(m_owner->GetSafeHwnd(), WM_SHORTCUT_CAPTION, text, 0, LParam(id));
}

// A letter or digit released in a key control that holds no modifier
// becomes Ctrl and that key; such releases go no further anywhere.
bool CShortcutDlg::PreTranslate(const Message& msg) {
    if (msg.id != WM_KEYUP) return false;
    const unsigned vk = unsigned(msg.wParam);
    // For these keys the virtual key code equals the capital letter or digit. The number pad's
    // digits have codes of their own (96 to 105) and pass through, as do the function keys.
    if (!((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) return false;
    for (CHotKeyExt& k : m_keys) {
        if (k.GetSafeHwnd() != msg.hwnd) continue;
        // H released in a control without a modifier becomes 72 with 2, Ctrl + H. If the control
        // already holds Ctrl, Shift or Alt, it is left alone.
        if ((k.GetHotKeyFlags() & kModifiers) == 0) k.SetHotKey(vk, HOTKEYF_CONTROL);
        break;
    }
    return true;
}

bool CShortcutDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kSave: OnSave(); return true;
        case kCancel: OnCancel(); return true;
        case kDesktop: OnKeyboard(false); return true;
        case kNotebook: OnKeyboard(true); return true;
        default: return Dialog::OnCommand(id, code, control);
    }
}

void CShortcutDlg::OnDestroy() {
    SetInputPreTranslateHook(this, nullptr);
    // Off again, so that a window created later from the same object loads its keys without
    // registering them.
    m_bRegister = false;
    Dialog::OnDestroy();
}

void CShortcutDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), kWhite);
}

// Labels are drawn transparent with a hollow brush, so the white laid down by OnPaint shows
// through. The two column heads are bold and the two section heads blue; other controls keep their
// default colours.
std::optional<Brush> CShortcutDlg::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    if (ctlColor == CTLCOLOR_DLG) return Brush(kWhite);
    if (ctlColor != CTLCOLOR_STATIC || !child) return std::nullopt;
    dc.SetBkMode(TRANSPARENT);
    const int id = child->GetDlgCtrlID();
    dc.SelectObject(Font(SongTi(id == 26100 || id == 26101)));
    if (id == 25562 || id == 25557) dc.SetTextColor(kHead);
    return Brush::Hollow();
}

// All the work happens while the window is created: OnInitDialog completes the profile and the
// remark file, then ends the dialog at once. If creation fails, nothing further is done.
void RunShortcutStartup(Window* owner, const std::string& programDir) {
    CShortcutDlg dlg(owner, programDir, true);
    if (dlg.CreateModeless()) dlg.DestroyWindow();
}

#include "quicktill/shortcut_dlg.h"

#include "base/host_context.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "quicktill/till_dlg.h"
#include "quicktill/till_state.h"
#include "widgets/plugin_helpers.h"
#include "base/daily_log.h"

using namespace platform::ui;

namespace {

constexpr ColorRef kLine = Rgb(194, 231, 247);
constexpr ColorRef kHeading = Rgb(62, 62, 255);
constexpr const char* kFailCaption = "快捷键设置失败";
constexpr unsigned kLetterA = 'A', kLetterZ = 'Z', kDigit1 = '1', kDigit9 = '9';

// Where each entry sits: the main-window keys on the left, the pay keys on the right.
Rect EntryRect(int entry, bool label) {
    static constexpr int kColumn[kShortcutCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1};
    static constexpr int kRow[kShortcutCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 9, 10, 3, 4, 5};
    const int left = kColumn[entry] ? 360 : 20, top = 44 + kRow[entry] * 26;
    return label ? Rect{left, top + 3, left + 100, top + 21} : Rect{left + 104, top, left + 300, top + 22};
}

// Each write of the profile is a synced file: values it holds already are left alone.
void WriteKeyValue(const char* entry, unsigned value) {
    if (hotkeys::GetProfileInt(kTillProfileModule, hotkeys::kHotKeySection, entry, -1) != int(value))
        (void)hotkeys::WriteProfileInt(kTillProfileModule, hotkeys::kHotKeySection, entry, int(value));
}

}  // namespace

CQuickTillShortCutDlg::CQuickTillShortCutDlg(Window* parent, const HostContext* ctx, std::string programDir,
                                             int limitCode)
    : Dialog(parent), m_owner(parent), m_ctx(ctx), m_programDir(std::move(programDir)), m_limitCode(limitCode) {
    SetTemplate("快捷键设置", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{693, 408});
    m_normalFont.lfHeight = 12;
    m_normalFont.lfWeight = 400;
    m_normalFont.SetFaceName("宋体");
    m_boldFont = m_normalFont;
    m_boldFont.lfWeight = 700;
}

CQuickTillShortCutDlg::~CQuickTillShortCutDlg() {
    if (IsWindow()) SetInputPreTranslateHook(this, nullptr);
}

KeyChoice CQuickTillShortCutDlg::Key(int entry) const {
    unsigned vk = 0, flags = 0;
    m_keys[std::size_t(entry)].GetHotKey(vk, flags);
    return {vk, flags};
}

void CQuickTillShortCutDlg::SetKey(int entry, KeyChoice key) {
    m_keys[std::size_t(entry)].SetHotKey(key.vk, CombineModifiers(key.flags));
}

Hwnd CQuickTillShortCutDlg::BoxOwner() const {
    return GetSafeHwnd() ? GetSafeHwnd() : (m_owner ? m_owner->GetSafeHwnd() : 0);
}

void CQuickTillShortCutDlg::ReadRemarkAtStart() {
    // A missing or short file reads '0' for what it lacks; the first start marks it.
    m_remark = ReadRemark(m_programDir).value_or("000");
    if (m_remark[0] == '0') {
        m_remark[0] = '1';
        if (!WriteRemark(m_programDir, m_remark))
            ShowHintMessage(BoxOwner(), std::string("写入文件") + kRemarkFile + "失败,请检查程序目录", 1);
    }
    m_bLaptop = m_remark[1] != '0';
    m_bMaximize = m_remark[2] != '0';
}

void CQuickTillShortCutDlg::LoadEntry(int entry, bool laptop) {
    const ShortcutEntry& e = kShortcuts[std::size_t(entry)];
    const unsigned defVk = laptop ? e.laptopVk : e.desktopVk, defFlags = laptop ? e.laptopFlags : e.desktopFlags;
    auto value = [&](const char* name, unsigned fallback) {
        int v = hotkeys::GetProfileInt(kTillProfileModule, hotkeys::kHotKeySection, name, 0);
        if (v == 0) {
            (void)hotkeys::WriteProfileInt(kTillProfileModule, hotkeys::kHotKeySection, name, int(fallback));
            v = int(fallback);
        }
        return unsigned(v);
    };
    const unsigned vk = value(e.vkEntry, defVk), flags = value(e.skEntry, defFlags);
    m_keys[std::size_t(entry)].SetHotKey(vk, flags);
    if (m_bApplyPending && m_owner)
        (void)hotkeys::RegisterProfileHotKey(m_owner->GetSafeHwnd(), kTillProfileModule,
                                             {e.vkEntry, e.skEntry, defVk, defFlags}, e.hotKeyId);
}

void CQuickTillShortCutDlg::LoadKeys(bool laptop) {
    for (int i = 0; i < kShortcutCount; ++i) LoadEntry(i, laptop);
    m_bApplyPending = true;
}

void CQuickTillShortCutDlg::WriteColumn(bool laptop) {
    for (const auto& e : kShortcuts) {
        WriteKeyValue(e.vkEntry, laptop ? e.laptopVk : e.desktopVk);
        WriteKeyValue(e.skEntry, laptop ? e.laptopFlags : e.desktopFlags);
    }
}

bool CQuickTillShortCutDlg::OnInitDialog() {
    WriteLog("快速收银快捷键初始化对话框", "OnInitDialog");
    SetWindowText("快捷键设置");
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    static constexpr int kLabelIds[kShortcutCount] = {25552, 25553, 25554, 25532, 25535, 25537, 25540, 25541, 25549,
                                                      25550, 25551, 25556, 25559, 25560, 25561, 25542, 25543};
    for (int i = 0; i < kShortcutCount; ++i) {
        const ShortcutEntry& e = kShortcuts[std::size_t(i)];
        m_labels[std::size_t(i)].Create(i == 4 ? "返回" : e.name, child, EntryRect(i, true), this, kLabelIds[i]);
        m_keys[std::size_t(i)].Create("", child | WS_TABSTOP, EntryRect(i, false), this, e.control);
    }
    // Two or three modifiers are no key here: the control itself turns them into Ctrl.
    for (auto& key : m_keys) {
        key.SetFont(m_normalFont);
        key.SetRules(HKCOMB_SC | HKCOMB_SA | HKCOMB_CA | HKCOMB_SCA, HOTKEYF_CONTROL);
    }
    m_keys[5].ShowWindow(SW_HIDE);  // 会员认证 has no action
    m_labels[5].ShowWindow(SW_HIDE);
    m_lblMainHead.Create("收银主界面快捷键", child, {20, 14, 200, 32}, this, 25562);
    m_lblPayHead.Create("付款主界面快捷键", child, {360, 14, 540, 32}, this, 25557);
    m_lblHint.Create("您可以通过点击选择要更改的热键   (快捷键除F功能键外，其他只能设置双键组合“功能键+字母或数字\"，如："
                     "shift+(X),ctrl+(X),alt+(X))",
                     child, {20, 338, 680, 356}, this, 25558);
    m_radioDesktop.Create("台式键盘", child | BS_AUTORADIOBUTTON, {360, 210, 460, 232}, this, 35232);
    m_radioLaptop.Create("笔记本键盘", child | BS_AUTORADIOBUTTON, {470, 210, 580, 232}, this, 35233);
    m_lblNote.Create("(备注:相互切换,则快捷键还原为初始值)", child, {360, 236, 680, 254}, this, 25563);
    m_checkMaximize.Create("柜台收银界面默认最大化", child | BS_AUTOCHECKBOX, {360, 262, 600, 284}, this, 35267);
    m_btnOk.Create("确定", child, {470, 366, 560, 396}, this, IDOK);
    m_btnCancel.Create("取消", child, {580, 366, 670, 396}, this, IDCANCEL);

    ReadRemarkAtStart();
    m_bApplyPending = false;
    LoadKeys(m_bLaptop);  // nothing registered while opening; sets the flag
    m_radioDesktop.SetCheck(m_bLaptop ? 0 : 1);
    m_radioLaptop.SetCheck(m_bLaptop ? 1 : 0);
    m_checkMaximize.SetCheck(m_bMaximize ? 1 : 0);
    SetInputPreTranslateHook(this, [this](const Message& m) { return PreTranslate(m); });
    return true;
}

bool CQuickTillShortCutDlg::ApplySaved() {
    ReadRemarkAtStart();
    m_bApplyPending = false;
    LoadKeys(m_bLaptop);
    return Save(false);
}

bool CQuickTillShortCutDlg::PreTranslate(const Message& msg) {
    if (msg.id != WM_KEYUP) return false;
    const unsigned vk = unsigned(msg.wParam);
    if (!((vk >= kLetterA && vk <= kLetterZ) || (vk >= kDigit1 && vk <= kDigit9))) return false;
    const Hwnd focus = msg.hwnd;  // key messages go to the focus
    for (auto& key : m_keys) {
        if (key.GetSafeHwnd() != focus) continue;
        unsigned held = 0, flags = 0;
        key.GetHotKey(held, flags);
        // A letter or digit alone is no shortcut: it becomes Ctrl and the letter.
        if (held == vk && (flags & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)) == 0)
            key.SetHotKey(vk, HOTKEYF_CONTROL | (flags & HOTKEYF_EXT));
        break;
    }
    return true;
}

void CQuickTillShortCutDlg::OnDesktopKeyboard() {
    m_bLaptop = false;
    WriteColumn(false);
    m_bApplyPending = false;
    LoadKeys(false);
}

void CQuickTillShortCutDlg::OnLaptopKeyboard() {
    m_bLaptop = true;
    WriteColumn(true);
    m_bApplyPending = false;
    LoadKeys(true);
}

void CQuickTillShortCutDlg::OnCancelButton() {
    m_bApplyPending = false;
    EndDialog(IDCANCEL);
}

bool CQuickTillShortCutDlg::OnSave() {
    if (m_radioDesktop.IsWindow()) {
        m_bLaptop = m_radioDesktop.GetCheck() == 0;
        m_bMaximize = m_checkMaximize.GetCheck() != 0;
    }
    if (!Save(true)) return false;
    EndDialog(IDOK);
    return true;
}

bool CQuickTillShortCutDlg::Save(bool fromDialog) {
    KeyTable keys;
    for (int i = 0; i < kShortcutCount; ++i) {
        keys[std::size_t(i)] = Key(i);
        // Two or three modifiers become Ctrl, also for keys given otherwise than typed.
        keys[std::size_t(i)].flags = CombineModifiers(keys[std::size_t(i)].flags);
    }
    const std::string refusal = CheckKeyTable(keys);
    if (!refusal.empty()) {
        MessageBox(BoxOwner(), refusal,
                   kFailCaption, MB_OK | MB_ICONWARNING);
        m_bApplyPending = false;
        return false;
    }
    for (int i = 0; i < kShortcutCount; ++i) {
        const ShortcutEntry& e = kShortcuts[std::size_t(i)];
        WriteKeyValue(e.vkEntry, keys[std::size_t(i)].vk);
        WriteKeyValue(e.skEntry, keys[std::size_t(i)].flags);
    }
    m_bApplyPending = true;
    HostContext none;
    const HostContext& ctx = m_ctx ? *m_ctx : none;
    for (int i : kRegistrationOrder)
        if (ShortcutApplies(kShortcuts[std::size_t(i)], ctx, m_limitCode)) LoadEntry(i, m_bLaptop);
    m_bApplyPending = false;
    m_remark[1] = m_bLaptop ? '1' : '0';
    m_remark[2] = m_bMaximize ? '1' : '0';
    const bool written = WriteRemark(m_programDir, m_remark);
    UpdateWindowCaptions();
    if (!written) {
        ShowHintMessage(BoxOwner(),
                        std::string("写入文件") + kRemarkFile + "失败,请检查程序目录", 1);
        return !fromDialog;
    }
    return true;
}

void CQuickTillShortCutDlg::UpdateWindowCaptions() {
    Window* parent = m_owner;
    if (!parent) return;
    std::array<std::string, kShortcutCount> texts;
    for (int i = 0; i < kShortcutCount; ++i)
        texts[std::size_t(i)] = Key(i).vk ? m_keys[std::size_t(i)].GetKeyText() : std::string();
    for (const auto& [id, text] : ShortcutCaptions(texts))
        (void)SendTextMessage(parent->GetSafeHwnd(), WM_CASHIER_SETCAPTION, text, WParam(id));
}

bool CQuickTillShortCutDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case IDOK: OnSave(); return true;
        case IDCANCEL: OnCancelButton(); return true;
        case 35232: OnDesktopKeyboard(); return true;
        case 35233: OnLaptopKeyboard(); return true;
        default: return Dialog::OnCommand(id, code, control);
    }
}

LResult CQuickTillShortCutDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_HELP) return 1;  // F1 does nothing here
    return Dialog::WindowProc(msg);
}

void CQuickTillShortCutDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    dc.FillSolidRect(Rect{116, 34, 596, 35}, kLine);
    dc.FillSolidRect(Rect{116, 189, 596, 190}, kLine);
}

std::optional<Brush> CQuickTillShortCutDlg::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    if (ctlColor == CTLCOLOR_DLG) return Brush(Rgb(255, 255, 255));
    if (ctlColor != CTLCOLOR_STATIC || !child) return std::nullopt;
    dc.SetBkMode(TRANSPARENT);
    const int id = child->GetDlgCtrlID();
    if (id == 25562 || id == 25557) dc.SetTextColor(kHeading);
    return Brush::Hollow();
}

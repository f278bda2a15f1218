#include "expodesk/expo_dialogs.h"

#include "base/host_context.h"
#include "expodesk/booth_lists.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "quicktill_kit/paint_bitmap.h"
#include "widgets/plugin_helpers.h"

using namespace platform::ui;

namespace {

constexpr const char* kHintCaption = "岚帆台温馨提示";
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kRule = Rgb(194, 231, 247);
constexpr ColorRef kGroup = Rgb(62, 62, 255);
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr std::uintptr_t kCloseTimer = 1;
// From the download's worker: the progress (wParam) and a box (the text).
constexpr std::uint32_t kMsgProgress = WM_USER + 301, kMsgBox = WM_USER + 302, kMsgComplete = WM_USER + 303;

void SkinButton(CUIButton& b) { b.SetBitmaps(8024, 8025, 8023, 8022, false); }

}  // namespace

// ---- amount ----

CZWPayDlg::CZWPayDlg(Window* parent) : Dialog(parent) {
    SetTemplate("输入展位金额", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{300, 190});
}

bool CZWPayDlg::OnInitDialog() {
    auto label = [&](CUILabel& l, const std::string& text, Rect r, int id) {
        l.Create(text, kChild, r, this, id);
        l.SetFontHeight(16);
    };
    label(m_lblNoCaption, "展位编号:", {20, 20, 100, 40}, 8003);
    label(m_lblNameCaption, "展位名称:", {20, 52, 100, 72}, 8005);
    label(m_lblAmountCaption, "金    额:", {20, 86, 100, 106}, 8006);
    label(m_lblNo, m_strBoothNo, {104, 20, 290, 40}, 1224);
    label(m_lblName, m_strBoothName, {104, 52, 290, 72}, 8004);
    m_editAmount.Create("", kChild | WS_TABSTOP, {104, 82, 280, 108}, this, 1140);
    LogFont font;
    font.lfHeight = 16;
    font.lfWeight = 400;
    font.SetFaceName("宋体");
    m_editAmount.SetFont(font);
    m_btnOk.Create("确定", kChild, {60, 136, 140, 166}, this, IDOK);
    m_btnCancel.Create("取消", kChild, {160, 136, 240, 166}, this, IDCANCEL);
    SkinButton(m_btnOk);
    SkinButton(m_btnCancel);
    m_editAmount.SetFocus();
    return false;
}

void CZWPayDlg::OnAmountChange() {
    if (m_bFiltering) return;
    AmountWarning warning = AmountWarning::None;
    const std::string typed = m_editAmount.GetWindowText();
    const std::string kept = FilterAmountTyping(typed, warning);
    if (kept != typed) {
        m_bFiltering = true;
        m_editAmount.SetWindowText(kept);
        m_editAmount.SetSel(int(kept.size()), int(kept.size()));
        m_bFiltering = false;
    }
    if (warning == AmountWarning::Range)
        MessageBox(GetSafeHwnd(), "请输入0到500000之间的数", "提示信息", MB_OK | MB_ICONWARNING);
    else if (warning == AmountWarning::Decimals)
        ShowHintMessage(GetSafeHwnd(), "输入金额格式不正确,请精确到小数点后两位", 1);
}

void CZWPayDlg::OnOK() {
    const std::string text = m_editAmount.GetWindowText();
    switch (CheckAmount(text)) {
        case AmountCheck::Empty:
            ShowHintMessage(GetSafeHwnd(), "金额不能为空,请输入金额", 1);
            return;
        case AmountCheck::Zero:
            ShowHintMessage(GetSafeHwnd(), "输入金额不能为0,请输入正确的金额", 1);
            m_editAmount.SetFocus();
            m_editAmount.SetWindowText("");
            return;
        case AmountCheck::Accepted:
            m_strAmount = text;
            EndDialog(IDOK);
            return;
    }
}

void CZWPayDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), kWhite);
}

bool CZWPayDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id == 1140 && code == EN_CHANGE) {
        OnAmountChange();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

// ---- hot-key settings ----

CTYSShortcutDlg::CTYSShortcutDlg(Window* parent, std::string programDir)
    : Dialog(parent), m_parent(parent), m_programDir(std::move(programDir)) {
    SetTemplate("对话框", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{620, 420});
}

CTYSShortcutDlg::~CTYSShortcutDlg() {
    if (IsWindow()) SetInputPreTranslateHook(this, nullptr);
}

bool CTYSShortcutDlg::OnInitDialog() {
    for (int i = 0; i < kExpoKeyCount; ++i) {
        const ExpoKey& k = kExpoKeys[std::size_t(i)];
        const bool form = i >= kCashierKeyCount;
        const int row = form ? i - kCashierKeyCount : i;
        const int top = form ? 226 + row * 26 : 48 + (row / 2) * 28, left = form ? 120 : 120 + (row % 2) * 240;
        m_labels[std::size_t(i)].Create(k.label, kChild, {left, top + 3, left + 100, top + 21}, this, 25530 + i);
        m_keys[std::size_t(i)].Create("", kChild | WS_TABSTOP, {left + 104, top, left + 224, top + 22}, this, k.field);
        // Two or three modifiers are no key here: they become Ctrl.
        m_keys[std::size_t(i)].SetRules(HKCOMB_SC | HKCOMB_SA | HKCOMB_CA | HKCOMB_SCA, HOTKEYF_CONTROL);
    }
    m_lblCashierGroup.Create("收银主界面快捷键", kChild, {10, 14, 110, 32}, this, 1191);
    m_lblFormGroup.Create("付款主界面快捷键", kChild, {10, 196, 110, 214}, this, 1209);
    m_lblFunction.Create("功能说明", kChild, {120, 14, 220, 32}, this, 1192);
    m_lblKey.Create("热键", kChild, {224, 14, 344, 32}, this, 1193);
    m_lblHelp.Create("热键只能设置为\"功能键+字母或数字\"的组合,或者F1到F12", kChild, {10, 306, 600, 324}, this, 1190);
    m_radioDesktop.Create("台式机键盘", kChild | BS_AUTORADIOBUTTON, {120, 334, 220, 354}, this, 35232);
    m_radioLaptop.Create("笔记本键盘", kChild | BS_AUTORADIOBUTTON, {230, 334, 330, 354}, this, 35233);
    m_lblNote.Create("(备注:相互切换,则快捷键还原为初始值)", kChild, {340, 336, 600, 354}, this, 1194);
    m_checkMaximise.Create("摊易收收银界面默认最大化", kChild | BS_AUTOCHECKBOX, {120, 360, 400, 380}, this, 35267);
    m_btnOk.Create("确定", kChild, {400, 384, 490, 412}, this, IDOK);
    m_btnCancel.Create("取消", kChild, {500, 384, 590, 412}, this, IDCANCEL);
    SetInputPreTranslateHook(this, [this](const Message& m) { return PreTranslate(m); });

    const auto bytes = ReadRemarkBytes(m_programDir);
    if (!bytes) {
        MessageBox(GetSafeHwnd(), "打开文件ShortcutRemark.dat失败,请检查是否有该文件", "", MB_OK);
        return true;
    }
    m_remark = *bytes;
    m_remark.resize(3, '0');
    if (m_remark[0] == '0') {
        m_remark[0] = '1';
        (void)WriteRemarkBytes(m_programDir, m_remark);
    }
    LoadHotKeys();
    m_radioDesktop.SetCheck(m_remark[1] == '0' ? 1 : 0);
    m_radioLaptop.SetCheck(m_remark[1] == '0' ? 0 : 1);
    m_checkMaximise.SetCheck(m_remark[2] == '1' ? 1 : 0);
    return true;
}

void CTYSShortcutDlg::LoadHotKeys() {
    for (int i = 0; i < kExpoKeyCount; ++i) {
        const ExpoKey& k = kExpoKeys[std::size_t(i)];
        const KeyValue v = ReadProfileKey(k, true, true);
        m_keys[std::size_t(i)].SetHotKey(v.vk, v.flags);
        if (m_bRegister && k.hotKeyId && m_parent)
            (void)RegisterHotKey(m_parent->GetSafeHwnd(), k.hotKeyId, HotKeyFlagsToModifiers(v.flags), v.vk);
    }
    m_bRegister = true;
}

void CTYSShortcutDlg::OnSave() {
    ExpoKeyTable keys;
    for (int i = 0; i < kExpoKeyCount; ++i) m_keys[std::size_t(i)].GetHotKey(keys[std::size_t(i)].vk, keys[std::size_t(i)].flags);
    const std::string refusal = CheckExpoKeys(keys);
    if (!refusal.empty()) {
        MessageBox(GetSafeHwnd(), refusal, "快捷键设置失败", MB_OK | MB_ICONWARNING);
        return;
    }
    for (int i = 0; i < kExpoKeyCount; ++i) WriteProfileKey(kExpoKeys[std::size_t(i)], keys[std::size_t(i)]);
    m_bRegister = true;
    LoadHotKeys();
    m_bRegister = false;
    m_remark[1] = m_radioDesktop.GetCheck() ? '0' : '1';
    m_remark[2] = m_checkMaximise.GetCheck() ? '1' : '0';
    (void)WriteRemarkBytes(m_programDir, m_remark);
    UpdateCashierCaptions();
    EndDialog(IDOK);
}

void CTYSShortcutDlg::OnKeyboardKind() {
    for (const auto& k : kExpoKeys) WriteProfileKey(k, {k.defaultVk, k.defaultFlags});
    m_bRegister = false;
    LoadHotKeys();
}

void CTYSShortcutDlg::OnCancel() {
    m_bRegister = false;
    EndDialog(IDCANCEL);
}

void CTYSShortcutDlg::UpdateCashierCaptions() {
    if (!m_parent) return;
    std::array<std::string, kExpoKeyCount> texts;
    for (int i = 0; i < kExpoKeyCount; ++i) texts[std::size_t(i)] = m_keys[std::size_t(i)].GetHotKeyText();
    for (const auto& [id, text] : ExpoCaptions(texts))
        (void)SendTextMessage(m_parent->GetSafeHwnd(), kCaptionMessage, text, WParam(id));
}

bool CTYSShortcutDlg::PreTranslate(const Message& msg) {
    if (msg.id != WM_KEYUP) return false;
    const unsigned vk = unsigned(msg.wParam);
    if (!((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) return false;
    for (auto& key : m_keys) {
        if (key.GetSafeHwnd() != msg.hwnd) continue;
        unsigned held = 0, flags = 0;
        key.GetHotKey(held, flags);
        // A letter or digit alone is no key: it becomes Ctrl and the letter.
        if (held == 0 || (held == vk && (flags & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)) == 0))
            key.SetHotKey(vk, HOTKEYF_CONTROL);
        break;
    }
    return true;
}

bool CTYSShortcutDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id == 35232 || id == 35233) {
        OnKeyboardKind();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CTYSShortcutDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), kWhite);
    dc.FillSolidRect(Rect{116, 34, 596, 35}, kRule);
    dc.FillSolidRect(Rect{116, 189, 596, 190}, kRule);
    // The header pictures at the module's left edge, each at its own size.
    for (const auto& [id, y] : {std::pair<int, int>{8027, 45}, {8028, 206}, {8026, 340}}) (void)PaintBitmapPlugin(dc, id, y);
}

std::optional<Brush> CTYSShortcutDlg::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    if (ctlColor == CTLCOLOR_DLG) return Brush(kWhite);
    if (ctlColor != CTLCOLOR_STATIC || !child) return std::nullopt;
    dc.SetBkMode(TRANSPARENT);
    const int id = child->GetDlgCtrlID();
    if (id == 1191 || id == 1209) dc.SetTextColor(kGroup);
    return Brush::Hollow();
}

// ---- booth download ----

CZWDownLoad::CZWDownLoad(Window* parent, BoothSource source, std::string storePath)
    : Dialog(parent), m_source(std::move(source)), m_storePath(std::move(storePath)) {
    SetTemplate("对话框", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{360, 130});
}

CZWDownLoad::~CZWDownLoad() {
    m_nRunState = kStopAsked;
    Join();
}

void CZWDownLoad::Join() {
    if (!m_worker.joinable()) return;
    // The worker may be sending to this window: keep its loop going until it ends.
    PumpUntil([this](std::chrono::milliseconds wait) {
        return m_workerEnd.wait_for(wait) == std::future_status::ready;
    });
    m_worker.join();
}

bool CZWDownLoad::OnInitDialog() {
    m_lblStatus.Create("展位信息已下载：", kChild, {20, 20, 160, 40}, this, 1222);
    m_lblPercent.Create("", kChild, {290, 50, 350, 70}, this, 1225);
    m_lblPercent.SetTextStyle(12, false, "宋体", Rgb(255, 0, 0));
    m_progress.Create("", kChild, {20, 50, 280, 70}, this, 1223);
    m_progress.SetRange32(0, 100);
    m_btnStop.Create("终止", kChild, {140, 86, 220, 116}, this, IDOK);
    SkinButton(m_btnStop);
    m_btnStop.SetTextColors(kWhite, kWhite, kWhite, kWhite);
    const Hwnd self = GetSafeHwnd();
    std::promise<void> end;
    m_workerEnd = end.get_future();
    m_worker = std::thread([this, self, end = std::move(end)]() mutable {
        BoothDownloadEvents events;
        events.progress = [self](int percent) { (void)platform::ui::PostMessage(self, kMsgProgress, WParam(percent), 0); };
        events.message = [self](const std::string& text) { (void)SendTextMessage(self, kMsgBox, text); };
        m_outcome = DownloadBooths(m_source, m_storePath, m_nRunState, events);
        if (m_outcome == BoothDownloadOutcome::Complete) (void)platform::ui::PostMessage(self, kMsgComplete, 0, 0);
        m_nRunState = kWorkerEnded;
        m_bWorkerDone = true;
        end.set_value();
    });
    SetTimer(kCloseTimer, 100);
    return true;
}

LResult CZWDownLoad::WindowProc(const Message& msg) {
    if (msg.id == kMsgProgress) {
        const int percent = int(msg.wParam);
        m_progress.SetPos(percent);
        m_lblPercent.SetWindowText(std::to_string(percent) + "%");
        m_lblPercent.SetLabelText(std::to_string(percent) + "%", "");
        m_lblPercent.Invalidate();
        return 0;
    }
    if (msg.id == kMsgComplete) {
        m_progress.SetPos(100);
        m_lblPercent.SetWindowText("100%");
        m_lblPercent.SetLabelText("100%", "");
        m_lblStatus.SetWindowText("展位下载完成");
        m_lblStatus.SetLabelText("展位下载完成", "");
        Invalidate();
        return 0;
    }
    if (msg.id == kMsgBox) {
        MessageBox(GetSafeHwnd(), msg.text, kHintCaption, MB_OK | MB_ICONWARNING);
        return 0;
    }
    return Dialog::WindowProc(msg);
}

void CZWDownLoad::OnStop() {
    // Asked only while the worker runs: an ended worker's state stays for the timer.
    int running = kRunning;
    (void)m_nRunState.compare_exchange_strong(running, kStopAsked);
}

void CZWDownLoad::OnTimer(std::uintptr_t id) {
    if (id == kCloseTimer && m_bWorkerDone.load()) {
        KillTimer(kCloseTimer);
        m_nRunState = kRunning;
        if (m_worker.joinable()) m_worker.join();
        if (m_outcome == BoothDownloadOutcome::Complete) SendMessage(kMsgComplete);
        EndDialog(IDCANCEL);
        return;
    }
    Dialog::OnTimer(id);
}

bool CZWDownLoad::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id == IDOK) {
        OnStop();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

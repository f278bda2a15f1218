#include "bind/indexbindlg.h"

#include <atomic>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/menu_pages.h"
#include "base/program_keys.h"
#include "bind/bind_entry.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window_frame.h"
#include "shopdesk/loaddowndata_dlg.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {

std::atomic<bool> g_runDownload{true};

struct LabelRow {
    int id;
    const char* text;
    ui::Rect du;  // left, top, right, bottom in dialog units
    bool grey;
};
constexpr LabelRow kLabels[] = {
    {1053, "用  户  名", {37, 41, 78, 50}, false},   {1054, "密      码", {37, 60, 79, 68}, false},
    {1055, "岑越网  ID", {37, 79, 78, 87}, false},   {1051, "不知道岑越网ID,", {116, 99, 177, 107}, true},
    {1056, "收银机编号", {37, 115, 78, 123}, false}, {1052, "不知道收银机编号,", {114, 133, 183, 141}, true},
};
struct EditRow {
    int id;
    ui::Rect du;
    bool password;
};
constexpr EditRow kEdits[] = {
    {CIndexbindlg::kUser, {86, 38, 180, 53}, false},
    {CIndexbindlg::kPassword, {86, 57, 180, 72}, true},
    {CIndexbindlg::kWebId, {86, 76, 180, 91}, false},
    {CIndexbindlg::kTermNo, {86, 111, 180, 126}, false},
};

}  // namespace

// The binding's boxes, owned by the dialog.
class CIndexbindlg::Prompts : public bind::BindPrompts {
public:
    explicit Prompts(CIndexbindlg& dlg) : dlg_(dlg) {}
    void Hint(const std::string& text, int kind) override { ShowHintMessage(dlg_.GetSafeHwnd(), text, kind); }
    bool Confirm(const std::string& text) override {
        return ui::MessageBox(dlg_.GetSafeHwnd(), text, "岚帆台温馨提示",
                              ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
    }
    bool AskYesNo(const std::string& text) override {
        return ui::MessageBox(dlg_.GetSafeHwnd(), text, "岚帆台温馨提示",
                              ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
    }
    void RunDataDownload() override {
        dlg_.ShowWindow(ui::SW_HIDE);
        if (!g_runDownload.load()) return;
        CLoaddowndatadlg download(&dlg_);
        download.m_strClientVer = g_pubdata ? g_pubdata->m_strSoftVer : std::string();
        download.m_nDownloadMode = 1;  // a re-bind has just emptied the goods
        download.m_bDataTitle = true;
        download.DoModal();
    }

private:
    CIndexbindlg& dlg_;
};

void CIndexbindlg::SetRunDataDownload(bool run) {
    g_runDownload.store(run);
}

CIndexbindlg::CIndexbindlg(ui::Window* parent, bind::BindServices services)
    : Dialog(parent), services_(std::move(services)) {
    const ui::Rect size = MapDialogRect({0, 0, 218, 227});
    SetTemplate("shopdesk", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {size.Width(), size.Height()});
    WriteLog("启动客户端", "进入绑定界面");
}

CIndexbindlg::~CIndexbindlg() = default;

bool CIndexbindlg::OnInitDialog() {
    platform::ui::SetWindowIcons(GetSafeHwnd(), 140, 140);
    WriteLog("启动客户端", "开始初始化绑定界面");
    for (std::size_t i = 0; i < std::size(kLabels); ++i) {
        const LabelRow& r = kLabels[i];
        labels_[i].Create(r.text, ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect(r.du), this, r.id);
        labels_[i].SetTextColor(r.grey ? ui::Rgb(96, 96, 96) : ui::Rgb(0, 0, 0));
    }
    for (std::size_t i = 0; i < std::size(kEdits); ++i) {
        const EditRow& r = kEdits[i];
        edits_[i].Create("",
                         ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::WS_BORDER |
                             (r.password ? ui::ES_PASSWORD : 0u),
                         MapDialogRect(r.du), this, r.id);
    }
    m_chkAgreement.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_AUTOCHECKBOX,
                          MapDialogRect({13, 168, 22, 178}), this, kAgreementBox);
    m_lblAgreement.Create("同意《岚帆台使用协议》", ui::WS_CHILD | ui::WS_VISIBLE,
                          MapDialogRect({25, 169, 120, 178}), this, kAgreementLabel);
    m_lblAgreement.SetTextColor(ui::Rgb(0, 0, 255));
    m_lblAgreement.SetCursorId(139);

    const auto link = [this](CUIButton& b, int id, const ui::Rect& du) {
        b.Create("点这里", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, MapDialogRect(du), this, id);
        b.SetCaption("点这里", 0);
        b.SetFontHeight(12);
        b.SetTextColors(ui::Rgb(0, 0, 255), ui::Rgb(37, 149, 182), ui::Rgb(37, 149, 182), ui::Rgb(0, 0, 255));
        b.SetCursors(ui::LoadCursorResource(139), 0);
    };
    link(m_btnFind, kFindWebId, {179, 94, 208, 112});
    link(m_btnMake, kMakeTermNo, {179, 127, 208, 145});

    const auto face = [this](CUIButton& b, int id, const ui::Rect& du, const char* caption, int normal,
                             int hover) {
        b.Create(caption, ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, MapDialogRect(du), this, id);
        b.SetBitmaps(normal, hover, normal, normal, false);
        b.SetCaption(caption, 0);
        b.SetBold(true);
        b.SetFontHeight(15);
        b.SetTextColor(ui::Rgb(255, 255, 255));
    };
    face(m_btnOk, ui::IDOK, {49, 188, 100, 209}, " 确 定", 150, 151);
    face(m_btnCancel, ui::IDCANCEL, {127, 188, 178, 209}, " 取 消", 148, 149);

    setText(kUser, m_strPresetUser);
    setText(kPassword, m_strPresetPassword);
    WriteLog("启动客户端", "初始化绑定界面--完成");
    m_strClientAuthCode = ClientAuthCode();
    return true;
}

std::string CIndexbindlg::text(int id) const {
    ui::Window* w = GetDlgItem(id);
    return w ? w->GetWindowText() : std::string();
}

void CIndexbindlg::setText(int id, const std::string& value) {
    if (ui::Window* w = GetDlgItem(id)) w->SetWindowText(value);
}

bool CIndexbindlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kFindWebId:
            OnFindMerchantId();
            return true;
        case kMakeTermNo:
            OnMakeTerminalNo();
            return true;
        case kAgreementLabel:
            OnAgreementClick();
            return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CIndexbindlg::OnBind() {
    bind::BindFields f;
    f.userName = text(kUser);
    f.password = text(kPassword);
    f.webId = text(kWebId);
    f.termNo = text(kTermNo);
    f.agreement = m_chkAgreement.GetCheck() == ui::BST_CHECKED;
    Prompts prompts(*this);
    bind::TerminalBinding binding(prompts, services_, m_bRebind != 0);
    m_btnOk.EnableWindow(false);
    m_btnCancel.EnableWindow(false);
    const bool done = binding.Bind(f);
    m_btnOk.EnableWindow(true);
    m_btnCancel.EnableWindow(true);
    m_nSendFlag = binding.SendFlag();
    ipLimit_ = binding.IpLimit();
    // The permission text of the last query made here, even when the binding stopped.
    if (!binding.Auth().empty() || done) m_strAuth = binding.Auth();
    if (binding.QuitRequested()) return EndDialog(ui::IDCANCEL);
    if (!done) {
        if (IsWindowVisible() == false) ShowWindow(ui::SW_SHOW);
        return;
    }
    m_bBound = true;
    EndDialog(ui::IDCANCEL);
}

void CIndexbindlg::OnCancelBind() {
    if (!m_bRebind && g_pubdata) g_pubdata->m_strMerchNo.clear();
    EndDialog(ui::IDCANCEL);
}

void CIndexbindlg::OnFindMerchantId() {
    const std::string user = text(kUser);
    Prompts prompts(*this);
    bind::TerminalBinding binding(prompts, services_, m_bRebind != 0);
    if (user.empty()) {
        binding.FindMerchantId(user);
        if (ui::Window* w = GetDlgItem(kUser)) w->SetFocus();
        return;
    }
    m_btnFind.EnableWindow(false);
    setText(kWebId, binding.FindMerchantId(user));
    m_btnFind.EnableWindow(true);
}

void CIndexbindlg::OnMakeTerminalNo() {
    const std::string number = bind::MakeTerminalNo(bind::TerminalBinding::CurrentMachineTexts().decimal);
    ShowHintMessage(GetSafeHwnd(), "系统为您生成的收银机编号为:" + number, 1);
    setText(kTermNo, number);
}

void CIndexbindlg::OnAgreementClick() {
    OpenMenuWebPage(1, "", "", 80, "", "");
}

void CIndexbindlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(239, 247, 250));
    DrawBitmapAt(dc, 152, 0, 0);
}

BindOutcome RunBindingDialog(ui::Window* parent, const BindOpenOptions& options) {
    CIndexbindlg dlg(parent, options.services);
    if (!options.rebind) {
        dlg.m_strPresetUser = options.presetUser;
        dlg.m_strPresetPassword = options.presetPassword;
    }
    dlg.m_bRebind = options.rebind ? 1 : 0;
    dlg.DoModal();
    BindOutcome out;
    out.bound = dlg.m_bBound;
    out.auth = dlg.GetAuth();
    out.sendFlag = dlg.m_nSendFlag;
    out.ipLimit = dlg.IpLimit();
    return out;
}


#include "bind/pwd_prot_dlg.h"

#include <cstdio>

#include "base/host_context.h"
#include "bind/pwd_rules.h"
#include "platform/paths.h"
#include "platform/ui/dc.h"
#include "platform/ui/top_level.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {

ui::LogFont SongTi(int height, bool bold = false) {
    ui::LogFont f;
    f.lfHeight = height;
    f.lfWeight = bold ? 700 : 400;
    std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", "宋体");
    return f;
}

const HostContext& host() {
    static const HostContext empty;
    return g_pubdata ? *g_pubdata : empty;
}

void Move(ui::Window& w, int x, int y, int width, int height) {
    w.MoveWindow(x, y, width, height);
}

void MoveTo(ui::Window& w, int x, int y) {
    const ui::Rect r = w.GetClientRect();
    w.MoveWindow(x, y, r.Width(), r.Height());
}

// Moves a window up by dy pixels inside its parent.
void MoveUp(ui::Window& w, int dy) {
    ui::Rect r = w.GetWindowRect();
    if (ui::Window* p = w.GetParent()) p->ScreenToClient(r);
    w.MoveWindow(r.left, r.top - dy, r.Width(), r.Height());
}

}  // namespace

// The password edit masks what is typed once it is entered.
class CPwdProtSetDlg::FocusEdit : public ui::Edit {
protected:
    void OnSetFocus(ui::Hwnd) override {
        Default();
        SetPasswordChar('*');
    }
};

CPwdProtSetDlg::CPwdProtSetDlg(ui::Window* parent) : Dialog(parent) {
    SetTemplate("", ui::WS_POPUP, {380, 260});
}

CPwdProtSetDlg::~CPwdProtSetDlg() = default;

std::string CPwdProtSetDlg::image(const char* name) const {
    return platform::JoinPath(host().m_strAppDir, std::string("image\\") + name).string();
}

std::string CPwdProtSetDlg::text(int id) const {
    ui::Window* w = GetDlgItem(id);
    return w ? w->GetWindowText() : std::string();
}

std::string CPwdProtSetDlg::CountdownCaption() const {
    return m_lblCountdown.GetCaption();
}

void CPwdProtSetDlg::takeBackground(const char* name) {
    m_background.Load(image(name));
    centre();
    const ui::Rect r = GetWindowRect();
    SetWindowRgn(ui::Region::RoundRect(0, 0, r.Width(), r.Height(), 9, 8));
}

// The background's size, in the middle of the work area.
void CPwdProtSetDlg::centre() {
    const int w = m_background.IsNull() ? 380 : m_background.GetWidth();
    const int h = m_background.IsNull() ? 260 : m_background.GetHeight();
    const ui::Rect work = ui::GetWorkArea();
    MoveWindow(work.left + (work.Width() - w) / 2, work.top + (work.Height() - h) / 2, w, h);
}

void CPwdProtSetDlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (show) centre();
    (void)status;
}

bool CPwdProtSetDlg::OnInitDialog() {
    const auto button = [this](CUIButton& b, int id, const ui::Rect& r, const char* caption) {
        b.Create(caption, ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, r, this, id);
        b.SetCaption(caption, 0);
        b.SetFontHeight(13);
    };
    button(m_btnOk, ui::IDOK, {95, 230, 95 + 85, 230 + 27}, "进入设置");
    m_btnOk.SetBitmaps(132, 133, 131, 130, false);
    m_btnOk.SetTextColor(ui::Rgb(255, 255, 255));
    button(m_btnCancel, ui::IDCANCEL, {200, 230, 200 + 85, 230 + 27}, "取消");
    m_btnCancel.SetBitmaps(132, 133, 131, 130, false);
    m_btnCancel.SetTextColor(ui::Rgb(255, 255, 255));
    button(m_btnGetCode, kGetCode, {226, 105, 226 + 90, 105 + 26}, "获取验证码");
    m_btnGetCode.SetBitmaps(189, 190, 192, 191, false);
    m_btnGetCode.ShowWindow(ui::SW_HIDE);

    const auto label = [this](CUILabel& l, int id, const char* caption, int height, const ui::Rect& r) {
        l.Create(caption, ui::WS_CHILD, r, this, id);
        l.SetFontHeight(height);
    };
    label(m_lblCaption1, kCaption1, "", 15, {110, 67, 110 + 200, 67 + 20});
    label(m_lblCaption2, kCaption2, "", 15, {97, 111, 97 + 80, 111 + 20});
    label(m_lblSmsHint, kSmsHint, "您好，岚帆台系统将发送验证码到你的手机，请留意接收！", 13,
          {40, 140, 40 + 350, 140 + 18});
    m_lblSmsHint.SetTextColor(0x4F4F4F);
    label(m_lblCountdown, kCountdown, "60秒", 13, {302, 113, 302 + 40, 113 + 18});
    m_lblCountdown.SetTextColor(0x4F4F4F);

    m_editPassword = std::make_unique<FocusEdit>();
    const auto edit = [this](ui::Edit& e, int id, int width) {
        e.Create("", ui::WS_CHILD | ui::WS_TABSTOP | ui::WS_BORDER, {179, 104, 179 + width, 104 + 26}, this,
                 id);
        e.SetFont(SongTi(16));
        const ui::Rect c = e.GetClientRect();
        e.SetTextRect({c.left, c.top + 5, c.right, c.bottom + 5});
    };
    edit(*m_editPassword, kPassword, 150);
    edit(m_editPhone, kPhone, 150);
    m_editPhone.SetValidator(
        [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; });
    edit(m_editCode, kCode, 84);

    // Hidden until a mode shows them (a child made without WS_VISIBLE is hidden explicitly).
    for (ui::Window* w :
         std::initializer_list<ui::Window*>{&m_lblCaption1, &m_lblCaption2, &m_lblSmsHint, &m_lblCountdown,
                                            m_editPassword.get(), &m_editPhone, &m_editCode})
        w->ShowWindow(ui::SW_HIDE);
    m_step.Load(image("step_password.png"));
    if (!m_step.IsNull()) m_step.Premultiply();
    if (m_nMode == 0) {
        takeBackground("findpwdbk.png");
    } else {
        m_nMode = 1;
        takeBackground("pwdsetbk.png");
        placeConfirmPassword();
    }
    return m_nMode == 0;
}

void CPwdProtSetDlg::placeConfirmPassword() {
    const bool bound = !host().m_strTelephone.empty();
    MoveUp(m_btnOk, 60);
    MoveUp(m_btnCancel, 60);
    m_lblCaption1.SetLabelText("用户名:  " + host().m_strUserId, "");
    MoveTo(m_lblCaption1, 110, 67);
    m_lblCaption1.ShowWindow(ui::SW_SHOW);
    m_lblCaption2.SetLabelText("登陆密码:", "");
    MoveTo(m_lblCaption2, 97, bound ? 132 : 111);
    m_lblCaption2.ShowWindow(ui::SW_SHOW);
    MoveTo(*m_editPassword, 179, bound ? 128 : 104);
    m_editPassword->ShowWindow(ui::SW_SHOW);
    m_editPassword->SetFocus();
    m_lblSmsHint.ShowWindow(ui::SW_HIDE);
    m_btnOk.SetCaption("确定", 0);
}

void CPwdProtSetDlg::emptyAndFocus(int id) {
    if (ui::Window* w = GetDlgItem(id)) {
        w->SetWindowText("");
        w->SetFocus();
    }
}

bool CPwdProtSetDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kGetCode) {
        OnGetCode();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CPwdProtSetDlg::OnSave7028() {
    switch (m_nMode) {
        case 0:
            takeBackground("pwdsetbk.png");
            placeConfirmPassword();
            m_nMode = 1;
            break;
        case 1: {
            const std::string typed = text(kPassword);
            // Checked here: a wrong password never reaches the server.
            if (typed.empty() || typed != host().m_strPassword) {
                ShowHintMessage(GetSafeHwnd(), "密码输入有误，请重新输入！", 0);
                emptyAndFocus(kPassword);
                break;
            }
            m_lblCaption1.SetLabelText("绑定手机号:", "");
            Move(m_lblCaption1, 40, 67, 85, 20);
            m_lblCaption2.SetLabelText("验证码:", "");
            MoveTo(m_lblCaption2, 70, 111);
            MoveTo(m_lblSmsHint, 40, 140);
            m_lblSmsHint.ShowWindow(ui::SW_SHOW);
            m_editPassword->ShowWindow(ui::SW_HIDE);
            MoveTo(m_editPhone, 137, 60);
            m_editPhone.ShowWindow(ui::SW_SHOW);
            m_editPhone.SetFocus();
            MoveTo(m_editCode, 137, 105);
            m_editCode.ShowWindow(ui::SW_SHOW);
            MoveTo(m_btnGetCode, 226, 105);
            m_btnGetCode.ShowWindow(ui::SW_SHOW);
            m_nMode = 2;
            break;
        }
        case 2: {
            const std::string phone = text(kPhone), code = text(kCode);
            if (!bind::IsPhoneNumber(phone)) {
                ShowHintMessage(GetSafeHwnd(), "手机号码输入格式有误，请重新输入！", 0);
                emptyAndFocus(kPhone);
                break;
            }
            if (code.find_first_not_of(" \t") == std::string::npos) {
                ShowHintMessage(GetSafeHwnd(), "验证码输入有误，请重新输入！", 0);
                emptyAndFocus(kCode);
                break;
            }
            m_btnOk.EnableWindow(false);
            m_btnCancel.EnableWindow(false);
            const bind::PhoneBindOutcome r = bind::SendBindPhone7028(phone, code);
            m_btnOk.EnableWindow(true);
            m_btnCancel.EnableWindow(true);
            switch (r.result) {
                case bind::PhoneBindResult::NoReply:
                    ShowHintMessage(GetSafeHwnd(), "连接失败,请检查本地网络或者稍候再试!", 2);
                    break;
                case bind::PhoneBindResult::NotJson:
                    ShowHintMessage(GetSafeHwnd(), "数据返回错误!", 2);
                    break;
                case bind::PhoneBindResult::Bound: {
                    for (ui::Window* w : std::initializer_list<ui::Window*>{
                             &m_lblCaption1, &m_lblCaption2, &m_lblSmsHint, &m_lblCountdown,
                             m_editPassword.get(), &m_editPhone, &m_editCode, &m_btnGetCode})
                        w->ShowWindow(ui::SW_HIDE);
                    if (g_pubdata) {
                        const std::size_t first = phone.find_first_not_of(" \t");
                        g_pubdata->m_strTelephone =
                            phone.substr(first, phone.find_last_not_of(" \t") - first + 1);
                    }
                    m_nMode = 3;
                    break;
                }
                case bind::PhoneBindResult::WrongCode:
                case bind::PhoneBindResult::Refused:
                    ShowHintMessage(GetSafeHwnd(),
                                    r.result == bind::PhoneBindResult::WrongCode
                                        ? "验证码输入有误，请重新输入！"
                                        : r.message,
                                    2);
                    emptyAndFocus(kCode);
                    break;
            }
            break;
        }
        default:
            KillTimer(kCountdownTimer);
            EndDialog(ui::IDOK);
            return;
    }
    Invalidate(true);
}

void CPwdProtSetDlg::OnGetCode() {
    const std::string phone = text(kPhone);
    if (!bind::IsPhoneNumber(phone)) {
        ShowHintMessage(GetSafeHwnd(), "手机号码输入格式有误，请重新输入！", 0);
        emptyAndFocus(kPhone);
        return;
    }
    m_btnGetCode.EnableWindow(false);
    SetTimer(kCountdownTimer, 1000);
    m_lblCountdown.ShowWindow(ui::SW_SHOW);
    // The worker gets the number now and touches no window.
    workers_.emplace_back([phone](const platform::StopFlag&) { bind::SendCode7027(phone); });
    m_editCode.SetFocus();
}

void CPwdProtSetDlg::OnTimer(std::uintptr_t id) {
    if (id != kCountdownTimer) {
        Default();
        return;
    }
    bool ended = false;
    m_lblCountdown.SetLabelText(bind::CountdownStep(m_lblCountdown.GetCaption(), ended), "");
    if (ended) {
        m_btnGetCode.EnableWindow(true);
        m_lblCountdown.ShowWindow(ui::SW_HIDE);
        KillTimer(kCountdownTimer);
    }
    m_lblCountdown.Invalidate(true);
}

void CPwdProtSetDlg::OnCancel() {
    KillTimer(kCountdownTimer);
    EndDialog(ui::IDCANCEL);
}

void CPwdProtSetDlg::OnPaint() {
    ui::PaintDc dc(this);
    if (!m_background.IsNull())
        dc.DrawImage(m_background, 0, 0);
    else
        dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SelectObject(ui::Font(SongTi(15)));
    if (m_nMode == 0) {
        if (!m_step.IsNull()) dc.DrawImage(m_step, 20, 130);
        dc.TextOut(50, 60, "您好!为方便您以后能快速便捷的找回用户密码，");
        dc.TextOut(25, 85, "请在系统管理中设置密码保护功能!");
    }
    dc.SelectObject(ui::Font(SongTi(13)));
    dc.TextOut(35, 7, m_nMode == 0 ? "岚帆台温馨提示" : "密码保护设置");
    if (m_nMode == 1 && !host().m_strTelephone.empty())
        dc.TextOut(65, 100, "已绑定手机号码： " + host().m_strTelephone);
    if (m_nMode == 3) {
        dc.SelectObject(ui::Font(SongTi(20, true)));
        dc.SetTextColor(ui::Rgb(0, 0, 0));
        dc.TextOut(95, 95, "密码找回设置成功");
    }
}

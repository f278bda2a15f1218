#include "bind/lock_screen.h"

#include <cstdio>

#include "base/host_context.h"
#include "bind/lock_rules.h"
#include "platform/paths.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

// The password edit: tells the lock screen when it takes the focus (EN_SETFOCUS).
class CCLockScreen::PasswordBox : public ui::Edit {
public:
    explicit PasswordBox(CCLockScreen& owner) : owner_(owner) {}

protected:
    void OnSetFocus(ui::Hwnd old) override {
        Default();
        owner_.OnPasswordSetFocus();
        (void)old;
    }

private:
    CCLockScreen& owner_;
};

CCLockScreen::CCLockScreen(ui::Window* mainWindow) : Dialog(mainWindow) {
    SetTemplate("", ui::WS_CHILD, {877, 542});
}

CCLockScreen::~CCLockScreen() {
    DestroyWindow();
}

ui::Edit& CCLockScreen::PasswordEdit() {
    return *m_edit;
}

std::string CCLockScreen::image(const char* name) const {
    const std::string dir = g_pubdata ? g_pubdata->m_strAppDir : std::string();
    return platform::JoinPath(dir, std::string("image\\") + name).string();
}

bool CCLockScreen::ShowLock(int viewNo) {
    if (!IsWindow() && !CreateModeless()) return false;
    m_nViewNo = viewNo;
    MoveWindow(1, 30, 877, 542);
    ShowWindow(ui::SW_SHOW);
    return true;
}

bool CCLockScreen::OnInitDialog() {
    m_edit = std::make_unique<PasswordBox>(*this);
    ui::Image user;
    ui::Rect userRect{340, 90, 340 + 100, 90 + 100};
    if (user.Load(image("lockscreenuser.png")))
        userRect = ui::Rect{340, 90, 340 + user.GetWidth(), 90 + user.GetHeight()};
    m_picUser.Create("", ui::WS_CHILD | ui::WS_VISIBLE, userRect, this, kUserPicture);
    m_picUser.SetImage(image("lockscreenuser.png"), false, true);
    m_picFrame.Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{303, 315, 303 + 192, 315 + 31}, this,
                      kEditFrame);
    m_picFrame.SetImage(image("edit_bg.png"), true, true);
    m_edit->Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP,
                   ui::Rect{305, 317, 305 + 188, 317 + 26}, this, kPassword);
    ui::LogFont font;
    font.lfHeight = 14;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "宋体");
    m_edit->SetFont(font);
    fontMade_ = true;
    const ui::Rect client = m_edit->GetClientRect();
    m_edit->SetTextRect(ui::Rect{client.left, client.top + 6, client.right, client.bottom + 6});
    m_edit->SetWindowText(kHint);

    ui::Image button;
    const int bw = button.Load(image("lockscreenbtn.png")) ? button.GetWidth() : 192;
    const int bh = button.IsNull() ? 31 : button.GetHeight();
    m_btnUnlock.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP,
                       ui::Rect{303, 355, 303 + bw, 355 + bh}, this, ui::IDOK);
    m_btnUnlock.SetImages(image("lockscreenbtn.png"), image("lockscreenbtn_hover.png"),
                          image("lockscreenbtn_down.png"), "", false, false);
    // The button takes the focus, so the hint stays until the edit is clicked.
    m_btnUnlock.SetFocus();
    return false;
}

void CCLockScreen::OnPasswordSetFocus() {
    m_edit->SetPasswordChar('*');
    if (m_edit->GetWindowText().find("解锁") != std::string::npos) m_edit->SetWindowText("");
}

std::optional<ui::Brush> CCLockScreen::OnCtlColor(ui::Dc& dc, ui::Window* child, unsigned ctlColor) {
    if (child && child->GetDlgCtrlID() == kPassword) {
        dc.SetBkColor(0xFCFCFC);
        dc.SetTextColor(child->HasFocus() ? 0x000000 : 0x5C5C5C);
        return ui::Brush(0xFCFCFC);
    }
    return Dialog::OnCtlColor(dc, child, ctlColor);
}

void CCLockScreen::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect client = GetClientRect();
    ui::Image bg;
    if (bg.Load(image("lockscreen_bg.png"))) dc.DrawImage(bg, client);
    dc.SetBkMode(ui::TRANSPARENT);
    const std::string user = g_pubdata ? g_pubdata->m_strUserId : std::string();
    ui::LogFont big;
    big.lfHeight = 30;
    big.lfWeight = 700;
    std::snprintf(big.lfFaceName, sizeof big.lfFaceName, "%s", "宋体");
    dc.SelectObject(ui::Font(big));
    const int x = bind::LockUserNameX(dc.GetTextExtent(user).cx, client.Width());
    dc.TextOut(x, 225, "用户:" + user);
    ui::LogFont small;
    small.lfHeight = 20;
    std::snprintf(small.lfFaceName, sizeof small.lfFaceName, "%s", "宋体");
    dc.SelectObject(ui::Font(small));
    dc.TextOut(375, 265, "已锁定");
}

void CCLockScreen::resetEdit() {
    m_edit->SetWindowText("");
    m_edit->SetFocus();
}

void CCLockScreen::OnUnlock() {
    const bind::UnlockOutcome r = bind::SendUnlock(m_edit->GetWindowText());
    switch (r.result) {
        case bind::UnlockResult::Unlocked: {
            fontMade_ = false;
            const ui::Hwnd parent = GetParentHwnd();
            const int view = m_nViewNo;
            ui::PostMessage(parent, WM_HOST_UNLOCKED, ui::WParam(view), 0);
            DestroyWindow();
            return;
        }
        case bind::UnlockResult::Refused:
            ShowHintMessage(GetSafeHwnd(), r.message, 1);
            break;
        default:
            ShowHintMessage(GetSafeHwnd(), bind::UnlockFailureText(r.result),
                            bind::UnlockFailureKind(r.result));
            break;
    }
    resetEdit();
}

#include "small_dlgs.h"

#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/top_level.h"
#include "remitdesk/utilities.h"
#include "remitdesk_state.h"

namespace ui = platform::ui;

namespace {
constexpr std::uint32_t kChild = ui::WS_CHILD | ui::WS_VISIBLE;
constexpr int kOk = 8024, kCancelButton = 8108;
constexpr std::uint32_t kSetRange = ui::WM_USER + 0x3A1, kSetPos = ui::WM_USER + 0x3A2,
                        kSetText = ui::WM_USER + 0x3A3;

void SkinButton(CUIButton& b, const std::string& caption, int disabled) {
    b.SetBitmaps(8030, 8029, 8027, disabled, false);
    b.SetCaption(caption, 0);
}

}  // namespace

void PaintBand(ui::Window* w) {
    ui::PaintDc dc(w);
    const ui::Rect rc = w->GetClientRect();
    dc.FillSolidRect(rc, ui::Rgb(255, 255, 255));
    dc.FillSolidRect({0, rc.bottom - 45, rc.right, rc.bottom}, ui::Rgb(171, 239, 241));
}

void FillVerticalGradient(ui::Dc& dc, int left, int top, int right, int red, int green, int blue,
                          int height) {
    int y = top + 1;
    for (ui::ColorRef c : remit::GradientRows(red, green, blue, height)) {
        dc.FillSolidRect({left + 1, y, right - 1, y + height}, c);
        ++y;
    }
}

// ---- CShowmessage ----

CShowmessage::CShowmessage(ui::Window* parent) : Dialog(parent) {
    SetTemplate("温馨提示", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{300, 150});
}
CShowmessage::~CShowmessage() {
    DestroyWindow();
}

std::string CShowmessage::CountdownText() const {
    return countdown_.GetCaption();
}

bool CShowmessage::OnInitDialog() {
    title_.Create("请插入民生U宝", kChild, {20, 20, 280, 40}, this, 8137);
    title_.SetFontHeight(14);
    title_.SetBold(true);
    countdown_.Create("对话框将在30秒后自动关闭", kChild, {20, 50, 280, 70}, this, 8063);
    countdown_.SetFontHeight(12);
    ok_.Create("确定", kChild, {115, 115, 185, 137}, this, kOk);
    SkinButton(ok_, "确定", 8030);
    return true;
}

void CShowmessage::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) return;
    seconds_ = 30;
    SetTimer(kTimer, 1000);
}

void CShowmessage::OnTimer(std::uintptr_t id) {
    if (id != kTimer) {
        Default();
        return;
    }
    --seconds_;
    countdown_.SetLabelText("对话框将在" + std::to_string(seconds_) + "秒后自动关闭", "");
    Invalidate(true);
    if (seconds_ < 1) {
        KillTimer(kTimer);
        EndDialog(ui::IDOK);
    }
}

void CShowmessage::OnPaint() {
    PaintBand(this);
}

bool CShowmessage::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kOk) {
        KillTimer(kTimer);
        EndDialog(ui::IDOK);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

// ---- CSelectcolumn ----

CSelectcolumn::CSelectcolumn(ui::Window* owner) : Dialog(owner), owner_(owner) {
    SetTemplate("", ui::WS_CHILD, ui::Size{120, 60});
}
CSelectcolumn::~CSelectcolumn() {
    DestroyWindow();
}

bool CSelectcolumn::OnInitDialog() {
    ok_.Create("确定", kChild, {40, 0, 115, 20}, this, kOk);
    SkinButton(ok_, "确定", 8028);
    return true;
}

int CSelectcolumn::BuildColumns(const std::vector<ListColumnRecord>& columns) {
    if (!offered_.empty()) return GetClientRect().Height();
    int y = 0;
    for (const auto& c : columns) {
        if ((c.kind != 0 && c.kind != 1) || c.width < 1 || c.key == "ORDERXH") continue;
        if (boxes_.size() >= kMaxBoxes) break;
        auto box = std::make_unique<CUILabel>();
        box->Create(c.title, kChild, {1, y, 81, y + 15}, this, 9000 + int(boxes_.size()));
        box->m_nMode = 1;
        box->SetCheck(c.visible);
        boxes_.push_back(std::move(box));
        offered_.push_back(c);
        y += 15;
    }
    ok_.MoveWindow(40, y, 75, 20, true);
    return y + 25;
}

void CSelectcolumn::Place(const ui::Rect& rect) {
    MoveWindow(rect, true);
    ok_.MoveWindow((rect.Width() - 70) / 2, rect.Height() - 21, 70, 20, true);
}

int CSelectcolumn::GetCheckedKeys(std::vector<std::string>& keys) const {
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->IsTicked()) keys.push_back(offered_[i].key);
    return int(keys.size());
}

void CSelectcolumn::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect rc = GetClientRect();
    dc.FillSolidRect(rc, ui::Rgb(250, 250, 250));
    const ui::ColorRef frame = ui::Rgb(235, 234, 222);
    dc.FillSolidRect({0, 0, rc.right, 1}, frame);
    dc.FillSolidRect({0, rc.bottom - 1, rc.right, rc.bottom}, frame);
    dc.FillSolidRect({0, 0, 1, rc.bottom}, frame);
    dc.FillSolidRect({rc.right - 1, 0, rc.right, rc.bottom}, frame);
}

bool CSelectcolumn::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kOk) {
        if (owner_) owner_->PostMessage(WM_REMIT_COLUMNS);
        ShowWindow(ui::SW_HIDE);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CSelectcolumn::OnKillFocus(ui::Hwnd next) {
    Default();
    // Leaving the chooser for another window hides it; its own boxes keep it.
    ui::Window* w = ui::FromHandle(next);
    while (w && w != this) w = w->GetParent();
    if (!w) ShowWindow(ui::SW_HIDE);
}

// ---- CProgressdlg ----

CProgressdlg::CProgressdlg(ui::Window* parent) : Dialog(parent) {
    SetTemplate("", ui::WS_POPUP, ui::Size{320, 70});
}
CProgressdlg::~CProgressdlg() {
    DestroyWindow();
}

bool CProgressdlg::OnInitDialog() {
    bar_.Create("", kChild, {10, 12, 310, 32}, this, 8107);
    bar_.SetRange(0, 100);
    text_.Create("", kChild, {10, 40, 310, 60}, this, 8111);
    text_.SetTextColor(ui::Rgb(0, 0, 0));
    return true;
}

void CProgressdlg::SetRange(int n) {
    PostMessage(kSetRange, 0, n);
}
void CProgressdlg::SetPos(int n) {
    PostMessage(kSetPos, 0, n);
}
void CProgressdlg::SetText(const std::string& text) {
    ui::PostTextMessage(GetSafeHwnd(), kSetText, text);
}

int CProgressdlg::RunModal() {
    return DoModal();
}

ui::LResult CProgressdlg::WindowProc(const ui::Message& msg) {
    switch (msg.id) {
        case kSetRange:
            bar_.SetRange(0, int(msg.lParam));
            return 0;
        case kSetPos:
            bar_.SetPos(int(msg.lParam));
            return 0;
        case kSetText:
            text_.SetLabelText(msg.text, "");
            text_.Invalidate(true);
            return 0;
        default:
            return Dialog::WindowProc(msg);
    }
}

void CProgressdlg::OnLButtonDown(unsigned flags, ui::Point pt) {
    Default();
    PostMessage(ui::WM_NCLBUTTONDOWN, ui::HTCAPTION, 0);  // moved as if by its caption
}

// ---- CMessagedlg ----

CMessagedlg::CMessagedlg(const std::string& subject, ui::Window* parent) : Dialog(parent), subject_(subject) {
    SetTemplate("岚帆台温馨提示：", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{380, 190});
}
CMessagedlg::~CMessagedlg() {
    DestroyWindow();
}

std::string CMessagedlg::HintText() const {
    return "如果" + subject_ + "列表无法找到您所需的" + subject_ + "，请同步最新的" + subject_ + "信息";
}

bool CMessagedlg::OnInitDialog() {
    picture_.Create("", kChild, {15, 20, 63, 68}, this, 8143);
    picture_.SetImage(RemitProgramDir() + "image/compare_net.png", true, false);
    hint_.Create(HintText(), kChild, {75, 20, 365, 60}, this, 8089);
    wait_.Create("由于网速和信息量大小的因素，最长可能需要5-10分钟的时间，请耐心等待。", kChild,
                 {75, 65, 365, 105}, this, 8122);
    sync_.Create("立即同步", kChild, {110, 150, 185, 172}, this, kOk);
    SkinButton(sync_, "立即同步", 8028);
    cancel_.Create("取消", kChild, {200, 150, 275, 172}, this, kCancelButton);
    SkinButton(cancel_, "取消", 8028);
    return true;
}

void CMessagedlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
}

bool CMessagedlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kOk) {
        EndDialog(ui::IDOK);
        return true;
    }
    if (id == kCancelButton) {
        EndDialog(ui::IDCANCEL);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

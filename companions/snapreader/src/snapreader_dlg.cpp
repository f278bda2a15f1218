#include "snapreader/snapreader_dlg.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "base/daily_log.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen_capture.h"
#include "platform/ui/window_frame.h"
#include "snapreader/region_reader.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {
constexpr int kResultCaption = 1003, kResult = 1004, kHint = 1002, kHotKeyCaption = 1009;
constexpr int kHotKeyCtrl = 1008, kPicture = 1010;
constexpr unsigned kAboutCommand = 16, kConfirmCommand = 1025, kQuitCommand = 1026;
constexpr ui::Size kClientSize{600, 420};
const char* const kProgram = "snapreader";

std::string BitmapFile(int id) {
    const auto path = ui::ResourcePath(ui::ResourceKind::Bitmap, id);
    return path ? path->string() : std::string();
}
}  // namespace

namespace snapreader {

// The instruction picture (control 1010): a bitmap resource, or nothing.
class PictureBox : public ui::Window {
public:
    void SetBitmap(int id) {
        if (id == id_) return;
        id_ = id;
        if (!picture_.LoadResource(id)) {
            // ERROR_RESOURCE_NAME_NOT_FOUND, as the system reports a missing bitmap.
            std::fprintf(stderr, "\r\nLoadBitmap 失败%d\r\n", 1814);
            picture_ = ui::Image();
        }
        Invalidate();
    }
    int bitmap() const { return picture_.IsNull() ? 0 : id_; }

protected:
    void OnPaint() override {
        ui::PaintDc dc(this);
        if (!picture_.IsNull()) dc.DrawImage(picture_, 0, 0);
    }

private:
    int id_ = 0;
    ui::Image picture_;
};

}  // namespace snapreader

CSnapreaderDlg::CSnapreaderDlg(std::string settingsPath, std::string commandLine)
    : m_strCommandLine(std::move(commandLine)) {
    snapreader::FlowSeams seams;
    seams.messageBox = [this](const std::string& text, unsigned flags) {
        return ui::MessageBox(GetSafeHwnd(), text, "温馨提示", flags);
    };
    seams.hotKeyFree = [this](unsigned vk, unsigned modifiers) {
        ui::UnregisterHotKey(GetSafeHwnd(), snapreader::kTestHotKeyId);
        const bool ok = ui::RegisterHotKey(GetSafeHwnd(), snapreader::kTestHotKeyId, modifiers, vk);
        ui::UnregisterHotKey(GetSafeHwnd(), snapreader::kTestHotKeyId);
        return ok;
    };
    seams.send = [](ui::Hwnd to, unsigned vk, unsigned modifiers) {
        ui::SendMessage(to, snapreader::kHotKeyChangedMessage, vk, modifiers);
    };
    seams.log = [](const std::string& tag, const std::string& text) { WriteLog(tag.c_str(), text.c_str()); };
    flow_ = std::make_unique<snapreader::SnapFlow>(std::move(settingsPath), std::move(seams));
    grab_ = [](int cx, int cy) { return snapreader::GrabScreen(cx, cy, "temp1.bmp"); };
    SetTemplate(kProgram, ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, kClientSize);
}

CSnapreaderDlg::~CSnapreaderDlg() {
    DestroyWindow();
}

bool CSnapreaderDlg::OnInitDialog() {
    const ui::ColorRef white = ui::Rgb(255, 255, 255);
    auto button = [&](std::unique_ptr<CUIButton>& b, const char* text, int id, ui::Rect r) {
        b = std::make_unique<CUIButton>();
        b->Create(text, ui::WS_CHILD | ui::WS_VISIBLE, r, this, id);
        b->SetBitmaps(140, 137, 139, 138, false);
        b->SetTextColors(white, white, white, white);
        b->SetFontHeight(13);
    };
    auto label = [&](std::unique_ptr<CUILabel>& l, const char* text, int id, ui::Rect r, int height) {
        l = std::make_unique<CUILabel>();
        l->Create(text, ui::WS_CHILD | ui::WS_VISIBLE, r, this, id);
        l->SetFontHeight(height);
    };
    picture_ = std::make_unique<snapreader::PictureBox>();
    picture_->Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{20, 10, 577, 245}, this, kPicture);
    label(m_lblHint, "温馨提示:如果识别结果不正确,请重新设置坐标范围,谢谢!", kHint, ui::Rect{20, 255, 580, 275}, 13);
    label(m_lblResultCaption, "识别结果", kResultCaption, ui::Rect{20, 285, 100, 305}, 13);
    label(m_lblResult, "", kResult, ui::Rect{110, 282, 580, 306}, 16);
    m_lblResult->SetTextColor(ui::Rgb(255, 0, 0));
    label(m_lblHotKey, "呼出岚帆台热键", kHotKeyCaption, ui::Rect{20, 320, 130, 340}, 13);
    hotKey_ = std::make_unique<ui::HotKeyCtrl>();
    hotKey_->Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{140, 316, 340, 340}, this, kHotKeyCtrl);
    hotKey_->SetRules(ui::HKCOMB_SC | ui::HKCOMB_SA | ui::HKCOMB_CA | ui::HKCOMB_SCA, ui::HOTKEYF_CONTROL);
    button(m_btnSelect, "选定区域", 1, ui::Rect{120, 370, 205, 397});
    button(m_btnNext, "下一步", 3, ui::Rect{260, 370, 345, 397});
    button(m_btnFinish, "确定", 2, ui::Rect{400, 370, 485, 397});
    button(m_btnSkip, "跳过", 4, ui::Rect{400, 370, 485, 397});

    ui::AppendSystemMenu(GetSafeHwnd(), ui::MenuItem());
    ui::AppendSystemMenu(GetSafeHwnd(), ui::MenuItem(kAboutCommand, "关于 snapreader(&A)..."));
    ui::SetWindowIcons(GetSafeHwnd(), 128, 128);
    m_hCursor = ui::LoadCursor(ui::IDC_ARROW);

    // The key and the main window first: every way out tells it the key, the
    // buffers made or not.
    const ui::Size screen = ui::PrimaryScreenSize();
    m_nScreenCx = screen.cx;
    m_nScreenCy = screen.cy;
    flow_->Start(screen.cx, screen.cy, snapreader::ParseClientHandle(m_strCommandLine));
    hotKey_->SetHotKey(flow_->held().vk, flow_->held().modifiers);
    Apply();

    // The buffers have the screen's size, made once for every selection.
    if (screen.cx > 0 && screen.cy > 0) {
        m_pdcGrab = std::make_unique<ui::MemoryDc>(screen.cx, screen.cy);
        m_pdcDim = std::make_unique<ui::MemoryDc>(screen.cx, screen.cy);
        m_pdcCompose = std::make_unique<ui::MemoryDc>(screen.cx, screen.cy);
    }
    if (!m_pdcGrab || !m_pdcGrab->IsValid() || !m_pdcDim->IsValid() || !m_pdcCompose->IsValid()) {
        m_pdcGrab.reset();
        m_pdcDim.reset();
        m_pdcCompose.reset();
        ui::MessageBox(GetSafeHwnd(), "初始化失败", kProgram, ui::MB_OK);
    }
    return true;
}

void CSnapreaderDlg::Apply() {
    const snapreader::View& v = flow_->view();
    auto show = [](ui::Window& w, bool shown) { w.ShowWindow(shown ? ui::SW_SHOW : ui::SW_HIDE); };
    m_btnSelect->SetWindowText(v.selectCaption);
    m_btnSelect->SetCaption(v.selectCaption, 0);  // the skin draws its own caption
    show(*m_btnSelect, true);
    picture_->SetBitmap(v.picture);
    show(*picture_, true);
    if (v.finishOnNextPlace) {
        ui::Rect next = m_btnNext->GetWindowRect();
        ScreenToClient(next);
        const ui::Rect own = m_btnFinish->GetWindowRect();
        m_btnFinish->MoveWindow(next.left, next.top, own.Width(), own.Height());
    }
    show(*m_btnFinish, v.finishShown);
    m_btnFinish->EnableWindow(v.finishEnabled);
    show(*m_btnNext, v.nextShown);
    m_btnNext->EnableWindow(v.nextEnabled);
    show(*m_btnSkip, v.skipShown);
    m_btnSkip->EnableWindow(v.skipEnabled);
    show(*m_lblResultCaption, v.captionShown);
    show(*m_lblResult, v.resultShown);
    m_lblResult->SetLabelText(v.result, "");
    show(*m_lblHint, v.hintShown);
    show(*m_lblHotKey, v.hotKeyShown);
    show(*hotKey_, v.hotKeyShown);
    Invalidate();
}

void CSnapreaderDlg::HotKeyValues(unsigned& vk, unsigned& flags) const {
    hotKey_->GetHotKey(vk, flags);
    flags = snapreader::AllowedHotKeyFlags(flags);
}

bool CSnapreaderDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case 1: OnSelectRegion(); return true;
        case 2: OnFinish(); return true;
        case 3: OnNextStep(); return true;
        case 4: OnSkip(); return true;
        case kConfirmCommand:
            if (m_sel.state() == snapreader::kFinished) ConfirmSelection();
            break;
        case kQuitCommand:
            CancelSelection();
            break;
        default:
            break;
    }
    return Dialog::OnCommand(id, code, control);
}

void CSnapreaderDlg::End(bool ends) {
    if (ends) EndDialog(ui::IDOK);
    else Apply();
}

void CSnapreaderDlg::OnNextStep() {
    flow_->NextStep();
    Apply();
}

void CSnapreaderDlg::OnFinish() {
    if (m_sel.state() != snapreader::kShown) {
        CancelSelection();
        return;
    }
    unsigned vk = 0, flags = 0;
    HotKeyValues(vk, flags);
    End(flow_->Finish(vk, flags));
}

void CSnapreaderDlg::OnSkip() {
    unsigned vk = 0, flags = 0;
    HotKeyValues(vk, flags);
    End(flow_->Skip(vk, flags));
}

void CSnapreaderDlg::OnClose() {
    if (m_sel.state() != snapreader::kShown) {
        // The answer No goes on to the finish, which during a selection cancels it.
        if (flow_->AskClose()) CancelSelection();
        return;
    }
    unsigned vk = 0, flags = 0;
    HotKeyValues(vk, flags);
    if (flow_->Close(vk, flags)) EndDialog(ui::IDOK);
    else Apply();
}

void CSnapreaderDlg::OnDestroy() {
    m_pdcGrab.reset();
    m_pdcDim.reset();
    m_pdcCompose.reset();
    std::error_code ec;
    std::filesystem::remove("temp.bmp", ec);
    std::filesystem::remove("temp1.bmp", ec);
    ui::UnregisterHotKey(GetSafeHwnd(), snapreader::kTestHotKeyId);
}

// ---- the selection mode ----

void CSnapreaderDlg::OnSelectRegion() {
    if (m_sel.state() == snapreader::kShown) StartSelection();
}

void CSnapreaderDlg::ShowControls(bool shown) {
    for (ui::Window* w : std::initializer_list<ui::Window*>{m_btnSelect.get(), m_btnFinish.get(), m_btnNext.get(),
                                                            m_btnSkip.get(), picture_.get(), m_lblResultCaption.get(),
                                                            m_lblResult.get(), m_lblHint.get(), m_lblHotKey.get(),
                                                            hotKey_.get()})
        w->ShowWindow(shown ? ui::SW_SHOW : ui::SW_HIDE);
}

void CSnapreaderDlg::StartSelection() {
    if (m_sel.state() != snapreader::kShown || !m_pdcGrab) return;  // no buffers: no selection
    ShowControls(false);
    ShowWindow(ui::SW_HIDE);
    ui::PumpMessagesFor(300ms);  // the screen without the dialog
    m_sel.Start(m_nScreenCx, m_nScreenCy);
    m_grab = grab_(m_nScreenCx, m_nScreenCy);
    const ui::Image shot = m_grab.ToImage();
    m_pdcGrab->DrawImage(shot, 0, 0);
    m_pdcCompose->DrawImage(shot, 0, 0);
    DimScreenCopy(*m_pdcCompose);
    m_pdcDim->BitBlt(0, 0, m_nScreenCx, m_nScreenCy, *m_pdcCompose, 0, 0);
    ui::SetTopMostNoActivate(*this, true);
    ui::GetWindowPlacement(*this, m_wpSaved);
    ui::CoverPrimaryScreen(*this);
    SetForegroundWindow();
    SetFocus();
    Invalidate();
}

void CSnapreaderDlg::DimScreenCopy(ui::MemoryDc& dc) {
    std::size_t stride = 0;
    std::uint32_t* bits = dc.Bits32(&stride);
    if (!bits) return;
    for (int y = 0; y < m_nScreenCy; ++y)
        snapreader::DimPixels(reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(bits) + y * stride),
                              std::size_t(m_nScreenCx), 0xFF);
}

void CSnapreaderDlg::Compose() {
    const snapreader::Region g = m_sel.region();
    const ui::Point a = m_sel.first(), b = m_sel.second();
    const int w = g.right - g.left, h = g.bottom - g.top;
    ui::MemoryDc& dc = *m_pdcCompose;
    dc.BitBlt(0, 0, m_nScreenCx, m_nScreenCy, *m_pdcDim, 0, 0);
    if (w > 0 && h > 0) dc.BitBlt(g.left, g.top, w, h, *m_pdcGrab, g.left, g.top);
    const ui::Pen old = dc.SelectObject(ui::Pen(ui::PS_DASH, 1, ui::Rgb(0, 0, 0)));
    dc.MoveTo(a.x, a.y);
    dc.LineTo(b.x, a.y);
    dc.LineTo(b.x, b.y);
    dc.LineTo(a.x, b.y);
    dc.LineTo(a.x, a.y);
    dc.SelectObject(old);
    char text[64];
    std::snprintf(text, sizeof text, "大小(%d %d)位置(%d %d)", w, h, g.left, g.top);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    dc.TextOut(g.left + 5, g.top >= 10 ? g.top - 15 : g.top + 5, text);
}

void CSnapreaderDlg::OnPaint() {
    const int s = m_sel.state();
    if (s == snapreader::kShown || !m_pdcGrab) {
        Default();
        return;
    }
    ui::PaintDc dc(this);
    if (s == snapreader::kCovered) {
        dc.BitBlt(0, 0, m_nScreenCx, m_nScreenCy, *m_pdcDim, 0, 0);
        return;
    }
    // Composed as the rectangle changes; a finished one keeps the last picture,
    // as the toolkit repaints whole windows where the system kept the pixels.
    dc.BitBlt(0, 0, m_nScreenCx, m_nScreenCy, *m_pdcCompose, 0, 0);
}

bool CSnapreaderDlg::OnSetCursor(ui::Hwnd, unsigned, unsigned) {
    ui::SetCursor(m_hCursor);
    return true;
}

void CSnapreaderDlg::OnMouseMove(unsigned flags, ui::Point pt) {
    if (m_sel.state() == snapreader::kShown) {
        Default();
        return;
    }
    if (m_sel.Move(flags, pt)) {
        Compose();
        RedrawWindow();
    } else if (m_sel.state() == snapreader::kFinished) {
        m_hCursor = ui::LoadCursor(m_sel.hit().cursor);
        ui::SetCursor(m_hCursor);
    }
}

void CSnapreaderDlg::OnLButtonDown(unsigned, ui::Point pt) {
    if (m_sel.state() == snapreader::kShown) {
        Default();
        return;
    }
    if (m_sel.state() == snapreader::kFinished && m_barMenu) m_barMenu->ShowWindow(ui::SW_HIDE);
    m_sel.Press(pt);
    if (m_sel.state() != snapreader::kFinished) Compose();
    RedrawWindow();
}

void CSnapreaderDlg::OnLButtonUp(unsigned, ui::Point pt) {
    if (m_sel.state() == snapreader::kShown) {
        Default();
        return;
    }
    if (!m_sel.Release(pt)) return;
    Compose();
    RedrawWindow();
    if (!m_barMenu) {
        m_barMenu = std::make_unique<CPopMenuDlg>(this);
        if (!m_barMenu->Make()) {
            m_barMenu.reset();
            return;
        }
    }
    const ui::Size bar = m_barMenu->size();
    const ui::Point at = m_sel.BarPlace(bar.cx);
    m_barMenu->MoveWindow(at.x, at.y, bar.cx, bar.cy);
    m_barMenu->ShowWindow(ui::SW_SHOW);
}

void CSnapreaderDlg::OnLButtonDblClk(unsigned, ui::Point pt) {
    if (m_sel.state() == snapreader::kShown) {
        Default();
        return;
    }
    if (m_sel.InsideFinished(pt)) ConfirmSelection();
}

void CSnapreaderDlg::OnRButtonDown(unsigned, ui::Point pt) {
    if (m_sel.state() == snapreader::kShown) {
        Default();
        return;
    }
    if (!m_sel.InsideFinished(pt)) return;
    m_hCursor = ui::LoadCursor(ui::IDC_ARROW);
    ui::PopupMenu menu;
    menu.Append(kConfirmCommand, "确定选区");
    menu.SetItemBitmaps(kConfirmCommand, BitmapFile(130), BitmapFile(134));
    menu.Append(kQuitCommand, "退出选区");
    menu.SetItemBitmaps(kQuitCommand, BitmapFile(129), BitmapFile(133));
    ClientToScreen(pt);
    menu.Track(ui::TPM_LEFTALIGN | ui::TPM_LEFTBUTTON, pt, GetSafeHwnd());
}

void CSnapreaderDlg::BackToDialog() {
    if (m_barMenu) m_barMenu->ShowWindow(ui::SW_HIDE);
    m_sel.Cancel();
    m_hCursor = ui::LoadCursor(ui::IDC_ARROW);
    ui::SetTopMostNoActivate(*this, false);
    ui::SetWindowPlacement(*this, m_wpSaved);
    SetFocus();
}

void CSnapreaderDlg::CancelSelection() {
    if (m_sel.state() == snapreader::kShown) return;
    BackToDialog();
    flow_->Cancelled();
    Apply();
}

void CSnapreaderDlg::ConfirmSelection() {
    if (m_sel.state() == snapreader::kShown) return;
    if (m_barMenu) m_barMenu->ShowWindow(ui::SW_HIDE);
    const snapreader::RegionText read = snapreader::ReadRegion(m_grab, m_sel.region(), "temp.bmp", dataPath_);
    if (read.error != platform::ocr::OcrError::Ok)
        ui::MessageBox(GetSafeHwnd(), platform::ocr::OcrErrorText(read.error), kProgram, ui::MB_OK);
    const ui::Point first = m_sel.first(), second = m_sel.second();
    BackToDialog();
    flow_->Confirmed(first, second, read.text);
    Apply();
}

// ---- the bar ----

CPopMenuDlg::CPopMenuDlg(CSnapreaderDlg* owner) : Dialog(owner), owner_(owner) {
    SetTemplate("", ui::WS_CHILD | ui::WS_BORDER, {84, 24});
}

CPopMenuDlg::~CPopMenuDlg() {
    DestroyWindow();
}

bool CPopMenuDlg::Make() {
    if (!CreateModeless()) return false;
    SetBackgroundColor(ui::Rgb(255, 255, 255));
    const ui::Rect r = GetClientRect();
    size_ = {r.Width(), r.Height()};
    ShowWindow(ui::SW_HIDE);
    return true;
}

bool CPopMenuDlg::OnInitDialog() {
    confirm_ = std::make_unique<CUIButton>();
    confirm_->Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{4, 2, 55, 22}, this, 1);
    confirm_->SetBitmaps(131, 135, 135, 131, false);
    quit_ = std::make_unique<CUIButton>();
    quit_->Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{59, 2, 80, 22}, this, 2);
    quit_->SetBitmaps(129, 133, 133, 129, false);
    return true;
}

bool CPopMenuDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == 1) owner_->ConfirmSelection();
    else if (id == 2) owner_->CancelSelection();
    else return Dialog::OnCommand(id, code, control);
    ShowWindow(ui::SW_HIDE);
    return true;
}

void CPopMenuDlg::OnCancel() {
    owner_->CancelSelection();
}

void CPopMenuDlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::ColorRef rim = ui::Rgb(160, 160, 160);
    dc.Draw3dRect(GetClientRect(), rim, rim);
}

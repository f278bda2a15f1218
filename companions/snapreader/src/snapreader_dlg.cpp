#include "snapreader/snapreader_dlg.h"

#include <filesystem>

#include "base/daily_log.h"
#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/ui/controls.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/screen_capture.h"

namespace ui = platform::ui;

namespace {
constexpr int kResultCaption = 1003, kResult = 1004, kHint = 1002, kHotKeyCaption = 1009;
constexpr int kHotKeyCtrl = 1008, kPicture = 1010;
constexpr ui::Size kClientSize{600, 420};
}  // namespace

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
    SetTemplate("snapreader", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, kClientSize);
}

CSnapreaderDlg::~CSnapreaderDlg() = default;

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
    picture_ = std::make_unique<ui::Static>();
    picture_->Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{20, 10, 577, 245}, this, kPicture);
    label(m_lblHint, "温馨提示:如果识别结果不正确,请重新设置坐标范围,谢谢!", kHint, ui::Rect{20, 255, 580, 275}, 13);
    label(m_lblResultCaption, "识别结果", kResultCaption, ui::Rect{20, 285, 100, 305}, 13);
    label(m_lblResult, "", kResult, ui::Rect{110, 282, 580, 306}, 16);
    m_lblResult->SetTextColor(ui::Rgb(255, 0, 0));
    label(m_lblHotKey, "呼出岚帆台热键", kHotKeyCaption, ui::Rect{20, 320, 130, 340}, 13);
    hotKey_ = std::make_unique<ui::HotKeyCtrl>();
    hotKey_->Create("", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{140, 316, 340, 340}, this, kHotKeyCtrl);
    button(m_btnSelect, "选定区域", 1, ui::Rect{120, 370, 205, 397});
    button(m_btnNext, "下一步", 3, ui::Rect{260, 370, 345, 397});
    button(m_btnFinish, "确定", 2, ui::Rect{400, 370, 485, 397});
    button(m_btnSkip, "跳过", 4, ui::Rect{400, 370, 485, 397});

    const ui::Size screen = ui::PrimaryScreenSize();
    flow_->Start(screen.cx, screen.cy, snapreader::ParseClientHandle(m_strCommandLine));
    hotKey_->SetHotKey(flow_->held().vk, flow_->held().modifiers);
    Apply();
    return true;
}

void CSnapreaderDlg::Apply() {
    const snapreader::View& v = flow_->view();
    auto show = [](ui::Window& w, bool shown) { w.ShowWindow(shown ? ui::SW_SHOW : ui::SW_HIDE); };
    m_btnSelect->SetWindowText(v.selectCaption);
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
    m_lblResult->SetWindowText(v.result);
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
        case 1: return true;  // the selection mode comes with the capture
        case 2: OnFinish(); return true;
        case 3: OnNextStep(); return true;
        case 4: OnSkip(); return true;
        default: return Dialog::OnCommand(id, code, control);
    }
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
    unsigned vk = 0, flags = 0;
    HotKeyValues(vk, flags);
    if (flow_->Close(vk, flags)) EndDialog(ui::IDOK);
    else Apply();
}

void CSnapreaderDlg::OnDestroy() {
    std::error_code ec;
    std::filesystem::remove("temp.bmp", ec);
    std::filesystem::remove("temp1.bmp", ec);
    ui::UnregisterHotKey(GetSafeHwnd(), snapreader::kTestHotKeyId);
}

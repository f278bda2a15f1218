#include "shell/advertonbh.h"

#include <filesystem>

#include "base/host_context.h"
#include "base/module_dir.h"
#include "platform/ui/dc.h"
#include "platform/ui/top_level.h"

namespace ui = platform::ui;

namespace {
constexpr const char* kPictureFiles[] = {"navigation1.png", "navigation2.png", "navigation3.png"};
constexpr int kCursorHand = 139;
}  // namespace

CAdverToNbh::CAdverToNbh() {
    // No caption and no modal frame: the window shows as a borderless picture.
    SetTemplate("", ui::WS_POPUP,
                ui::Size{MapDialogRect({0, 0, 355, 297}).Width(), MapDialogRect({0, 0, 355, 297}).Height()});
}

CAdverToNbh::~CAdverToNbh() {
    DestroyWindow();  // OnDestroy must run while this object is whole
}

bool CAdverToNbh::OnInitDialog() {
    m_picture.Create("", ui::WS_CHILD, {0, 0, 10, 10}, this, kPicture);  // hidden in this use
    const ui::HCursor hand = ui::LoadCursorResource(kCursorHand);
    const struct {
        CUIButton* button;
        int id;
    } buttons[] = {{&m_btnNext, kNext}, {&m_btnPrevious, kPrevious}, {&m_btnClose, kCloseButton}};
    for (const auto& b : buttons) {
        b.button->Create("", ui::WS_CHILD | ui::WS_VISIBLE, {0, 0, 30, 33}, this, b.id);
        b.button->SetCursors(hand, hand);
    }
    m_btnPrevious.EnableWindow(false);

    // Every picture takes the first one's size (they are meant to share it).
    ui::Image first;
    int w = kWidth, h = kHeight;
    for (int i = 0; i < kPictureCount; ++i) {
        ui::Image picture;
        (void)picture.Load(GetImagePath(kPictureFiles[i]));
        if (i == 0 && !picture.IsNull()) {
            w = picture.GetWidth();
            h = picture.GetHeight();
        }
        m_pictures[std::size_t(i)] = ui::Dib24::FromImageClipped(picture, w, h);
    }
    m_display = m_pictures[0];
    m_rcPicture = {0, 0, w, h};
    SetForegroundWindow();
    return true;
}

void CAdverToNbh::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) return;
    const ui::Rect work = ui::GetWorkArea();
    MoveWindow(work.left + (work.Width() - kWidth) / 2, work.top + (work.Height() - kHeight) / 2, kWidth,
               kHeight);
    m_btnPrevious.MoveWindow(28, 550, 30, 33);
    m_btnNext.MoveWindow(837, 550, 30, 33);
    m_btnClose.MoveWindow(814, 10, 45, 45);
}

void CAdverToNbh::OnPaint() {
    ui::PaintDc dc(this);
    ui::Image shown = m_display.ToImage();
    if (!shown.IsNull()) dc.DrawImage(shown, 0, 0);
}

bool CAdverToNbh::OnEraseBkgnd(ui::Dc& /*dc*/) {
    return true;
}

void CAdverToNbh::StartFade() {
    m_from = m_display;
    m_nWeight = 100;
    SetTimer(kFadeTimer, kFadeTickMs);
}

void CAdverToNbh::FadeTick() {
    if (m_nWeight <= 0) {
        KillTimer(kFadeTimer);
        return;
    }
    m_nWeight -= 4;
    (void)ui::CrossFade(m_pictures[std::size_t(m_nCurrent)], m_from, m_nWeight, m_display);
    InvalidateRect(&m_rcPicture, false);
}

void CAdverToNbh::OnTimer(std::uintptr_t id) {
    if (id == kFadeTimer) return FadeTick();
    Default();
}

bool CAdverToNbh::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    switch (id) {
        case kNext:
            if (m_nCurrent == kPictureCount - 1) {
                EndDialog(ui::IDOK);
                return true;
            }
            ++m_nCurrent;
            m_btnPrevious.EnableWindow(true);
            StartFade();
            return true;
        case kPrevious:
            if (m_nCurrent > 0) --m_nCurrent;
            if (m_nCurrent == 0) m_btnPrevious.EnableWindow(false);
            StartFade();
            return true;
        case kCloseButton:
            EndDialog(ui::IDOK);
            return true;
        default:
            return Dialog::OnCommand(id, code, control);  // Enter and Escape end it too
    }
}

void CAdverToNbh::OnDestroy() {
    KillTimer(kFadeTimer);
    if (g_pubdata) {
        std::error_code ec;
        std::filesystem::remove(g_pubdata->m_strAppDir + "flags.ini", ec);
    }
    m_pictures = {};
    m_display = {};
    m_from = {};
}

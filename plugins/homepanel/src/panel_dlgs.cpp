#include "panel_dlgs.h"

#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Size kPanelSize{621, 409};
}

CPanelPage::CPanelPage(ui::Window* parent) : Dialog(parent) {
    SetTemplate("", ui::WS_CHILD, kPanelSize);
}

bool CPanelPage::CreateAt(int x, int y, int cx, int cy) {
    if (!CreateModeless()) return false;
    ShowWindow(ui::SW_HIDE);  // the host shows one panel at a time
    MoveWindow(x, y, cx, cy, true);
    return true;
}

CNoticeBoardMidDlg::CNoticeBoardMidDlg(ui::Window* parent) : CPanelPage(parent) {}

void CNoticeBoardMidDlg::ShowGroup(int group) {
    m_nGroup = group;
}

void CNoticeBoardMidDlg::TrackTip(const MSG& /*msg*/) {}

CHomeMidDlg::CHomeMidDlg(ui::Window* parent) : CPanelPage(parent) {}

#include "list_page.h"

#include "maindlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "remitdesk_state.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

CRemitdeskListPage::CRemitdeskListPage(CRemitdeskmaindlg* main, Kind kind, int templateId,
                                       const std::string& name, ListPlace place)
    : CRemitdeskPage(main, kind, templateId, name), main_(main), place_(place) {}

void CRemitdeskListPage::OnSize(unsigned type, int cx, int cy) {
    Default();
    (void)type;
    (void)cx;
    (void)cy;
    if (initialised_) list_.SetListRect(place_.x, place_.y, place_.width, place_.height);
}

void CRemitdeskListPage::OnShowWindow(bool show, unsigned status) {
    Default();
    (void)status;
    // The list hides its frame when it is hidden with the page, and the frame
    // does not come back by itself.
    if (show && initialised_) list_.Frame().ShowWindow(ui::SW_SHOW);
}

void CRemitdeskListPage::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
}

int CRemitdeskListPage::OnKey(const MSG& msg) {
    ++keys_;
    if (msg.message == ui::WM_KEYDOWN && msg.wParam == 13) OnEnter();
    return 1;
}

void CRemitdeskListPage::OnOK() {
    if (ui::GetFocus() == SearchBox()) OnEnter();
}

void CRemitdeskListPage::ShowColumnChooser() {
    ShowChooserFor(list_);
}

ui::LResult CRemitdeskListPage::WindowProc(const ui::Message& msg) {
    switch (msg.id) {
        case WM_REMIT_COLUMNS:
            ApplyChosenColumns(list_);
            return 0;
        case WM_NOTIFY:
            if (int(msg.wParam) == kList) {
                if (msg.lParam == NM_CLICK) {
                    const ui::Point pt = list_.GetLastClickPoint();
                    const auto [item, column] = list_.HitTestCell(pt);
                    OnRowClick(item, column, pt);
                }
                return 1;
            }
            break;
        default:
            break;
    }
    return CRemitdeskPage::WindowProc(msg);
}

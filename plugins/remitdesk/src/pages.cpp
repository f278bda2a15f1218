#include "pages.h"

#include "platform/ui/dc.h"

namespace ui = platform::ui;

CRemitdeskPage::CRemitdeskPage(ui::Window* parent, Kind kind, int templateId, const std::string& name)
    : CRemitdeskbaseDlg(parent), kind_(kind), templateId_(templateId), name_(name) {
    SetTemplate(name, ui::WS_CHILD, ui::Size{820, 480});
}

CRemitdeskPage::~CRemitdeskPage() {
    DestroyWindow();
}

void CRemitdeskPage::OnDestroy() {
    EndWork();
    CRemitdeskbaseDlg::OnDestroy();
}

bool CRemitdeskPage::OnInitDialog() {
    if (kind_ == Query || kind_ == PayeeBook || kind_ == PayerBook) CreatePagingBar(440);
    return true;
}

void CRemitdeskPage::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect rc = GetClientRect();
    dc.FillSolidRect(rc, ui::Rgb(255, 255, 255));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(150, 150, 150));
    dc.DrawText(name_, ui::Rect{10, 10, rc.right - 10, 40}, ui::DT_LEFT | ui::DT_SINGLELINE);
}

void CRemitdeskPage::OnTabEntered() {
    switch (kind_) {
        case Query:
            ++searchClears_;
            if (!searched_ && rows_ == 0) {
                ++firstQueries_;
                searched_ = true;
            }
            break;
        case Entry:
            ClearForm();
            break;
        case PayeeBook:
        case PayerBook:
            ++searchClears_;
            if (rows_ == 0) ++firstQueries_;
            break;
        default:
            break;
    }
}

void CRemitdeskPage::SearchOrder(const std::string& orderNo) {
    orderSearch_ = orderNo;
    searched_ = true;
}

int CRemitdeskPage::OnKey(const MSG&) {
    ++keys_;
    return 1;
}

/*
 * Shows one order in a window whose tab strip holds four pages and, for a voucher, a fifth.
 * Creating the dialog runs BuildTabs, which completes the shared parameters, creates the pages,
 * selects the start tab and sets built_. From then on OnSize fits the strip to the window.
 * WindowProc uses a counter in the shared module to keep the window where it was first placed.
 */
#include "addmain_dlg.h"

#include "base/config_files.h"
#include "base/public_data.h"
#include "detail_module.h"
#include "platform/ui/dc.h"
#include "platform/ui/window_frame.h"

namespace ui = platform::ui;

// The pages take `tabs_` as their parent. It is declared before them, so it is constructed first
// and destroyed last.
CAddmaindlg::CAddmaindlg(ui::Window* parent) : Dialog(parent), base_(&tabs_), goods_(&tabs_), logistics_(&tabs_), tracking_(&tabs_) {
    SetTemplate("岚帆台 - 全能电子交易管理", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {760, 420});
}

CAddmaindlg::~CAddmaindlg() = default;

bool CAddmaindlg::OnInitDialog() {
    (void)ui::SetWindowIcons(GetSafeHwnd(), 11012, 11012);
    BuildTabs();
    return true;
}

// An exception ends the building without a message and the dialog stays open with what was made so
// far. If it comes before built_ is set, OnSize leaves the tab strip alone.
void CAddmaindlg::BuildTabs() {
    try {
        // The start-up's own pairs go beside the caller's.
        ReadConfigIni();
        const PublicTexts texts = GetPublicTexts();
        DetailModule& m = Module();
        // These pairs come after the caller's, so for a name given by both, First reads the
        // caller's value and Last the one added here.
        m.params.Append("CYINSTID", texts.instNo);
        m.params.Append("CYMERCHID", texts.merchNo);
        m.params.Append("SOFTVER", "");
        m.params.Append("HARDVER", "");
        m.params.Append("USERID", m.ctx ? m.ctx->m_strUserId : std::string());

        const ui::Rect client = GetClientRect();
        tabs_.Create(this, {client.left + 5, client.top + 5, client.right - 10, client.bottom - 10},
                     ui::WS_CHILD | ui::WS_VISIBLE);
        tabs_.SetTabBitmaps(11005, 11006);
        const std::string flags = m.params.First("FLAGS");
        const struct {
            ui::Dialog* page;
            const char* title;
        } pages[] = {{&base_, "基本信息"}, {&goods_, "购买商品信息"}, {&logistics_, "物流信息"}, {&tracking_, "订单跟踪"}};
        int id = 0;
        for (const auto& p : pages) {
            // The page's window is created before the page is handed to the tab strip.
            p.page->CreateModeless();
            tabs_.AddTab(id++, p.page, p.title);
        }
        const std::string voucherTitle = orderdetail::VoucherTabTitle(m.voucherKind);
        if (!voucherTitle.empty()) {
            voucher_ = std::make_unique<CElectronicSignDlg>(&tabs_);
            voucher_->CreateModeless();
            tabs_.AddTab(id++, voucher_.get(), voucherTitle);
        }
        // The first tab is selected in any case, so a FLAGS value that names no tab leaves it in
        // front.
        tabs_.SelectTab(0, 0, 0);
        const int tab = orderdetail::TabForFlags(flags);
        if (tab >= 0 && tab < tabs_.GetTabCount()) tabs_.SelectTab(tab, 0, 0);
        // Set before the MoveWindow below, so that a resize caused by it already lays out the
        // tabs.
        built_ = true;
        const ui::Rect w = GetWindowRect();
        MoveWindow(w.left, w.top, w.Width() + 2, w.Height() + 2);
    } catch (...) {
    }
}

void CAddmaindlg::OnSize(unsigned type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    // Size messages can arrive while the dialog is still being created, before the tab strip has a
    // window.
    if (!built_) return;
    tabs_.MoveWindow(5, 5, cx - 10, cy - 10);
    Invalidate();
}

// Only the first placement moves the window; it cannot be dragged afterwards.
ui::LResult CAddmaindlg::WindowProc(const ui::Message& msg) {
    if (msg.id == ui::WM_WINDOWPOSCHANGING) {
        // The counter is read before it is raised: the first message sees 0 and passes, and later
        // ones get SWP_NOMOVE. That flag holds only the position, so size changes still go
        // through.
        if (Module().positionChanges++ > 0) reinterpret_cast<ui::WindowPos*>(msg.lParam)->flags |= ui::SWP_NOMOVE;
        return 0;
    }
    return Dialog::WindowProc(msg);
}

void CAddmaindlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
}

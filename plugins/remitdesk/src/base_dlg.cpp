#include "base_dlg.h"

#include "base/debug_out.h"
#include "remitdesk/paging.h"

namespace ui = platform::ui;

CRemitdeskbaseDlg::CRemitdeskbaseDlg(ui::Window* parent) : Dialog(parent) {}

CRemitdeskbaseDlg::~CRemitdeskbaseDlg() {
    DestroyWindow();
}

CUIButton& CRemitdeskbaseDlg::Button(int id) {
    if (CUIButton* b = bar_.Find(id)) return *b;
    return id == kColumns ? columns_ : preview_;
}

void CRemitdeskbaseDlg::CreatePagingBar(int y) {
    chooser_ = std::make_unique<CSelectcolumn>(this);
    chooser_->CreateModeless();
    chooser_->ShowWindow(ui::SW_HIDE);
    bar_.Create(this, y, {90, 440, kFirst, {8008, 8007, 8005, 8006}, {8011, 8010, 8009, 8057}});
    const std::uint32_t style = ui::WS_CHILD;
    columns_.Create("列表项", style, {700, y, 765, y + 22}, this, kColumns);
    columns_.SetBitmaps(8052, 8051, 8050, 8050, false);
    columns_.SetCaption("列表项", 0);
    columns_.ShowWindow(ui::SW_SHOW);
    preview_.Create("预览页", style, {740, y, 805, y + 22}, this, kPreview);
    preview_.SetCaption("预览页", 0);
    preview_.ShowWindow(ui::SW_HIDE);  // made, never shown
}

void CRemitdeskbaseDlg::UpdatePagingButtons(bool hasRows) {
    bar_.Update(m_nCurrentPage, m_nPageCount, hasRows);
}

bool CRemitdeskbaseDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id < kFirst || id > kColumns) return Dialog::OnCommand(id, code, control);
    DebugOutLine(id == kGo ? "GO" : Button(int(id)).GetCaption().c_str());
    if (id == kColumns) {
        ShowColumnChooser();
        return true;
    }
    const remit::PagingStep steps[] = {remit::PagingStep::First, remit::PagingStep::Prev, remit::PagingStep::Next,
                                       remit::PagingStep::Last, remit::PagingStep::Go};
    if (const auto to =
            remit::PageToQuery(steps[id - kFirst], m_nCurrentPage, m_nPageCount, bar_.box.GetWindowText())) {
        EmptyList();
        m_nCurrentPage = *to;
        RunQuery();
    }
    return true;
}

void CRemitdeskbaseDlg::ShowChooserFor(const CUICListCtrl& list) {
    CSelectcolumn* chooser = Chooser();
    if (!chooser) return;
    const int height = chooser->BuildColumns(list.Columns());
    ui::Rect at = Button(kColumns).GetWindowRect();
    ScreenToClient(at);
    chooser->Place({at.left - 10, at.top + 20, at.left - 10 + 80, at.top + 20 + height});
    chooser->ShowWindow(ui::SW_SHOW);
}

void CRemitdeskbaseDlg::ApplyChosenColumns(CUICListCtrl& list) {
    CSelectcolumn* chooser = Chooser();
    if (!chooser) return;
    std::vector<std::string> keys;
    chooser->GetCheckedKeys(keys);
    list.SetVisibleColumns(keys);
}

#include "base_dlg.h"

#include "base/debug_out.h"
#include "remitdesk/paging.h"

namespace ui = platform::ui;

CRemitdeskbaseDlg::CRemitdeskbaseDlg(ui::Window* parent) : Dialog(parent) {}

CRemitdeskbaseDlg::~CRemitdeskbaseDlg() {
    DestroyWindow();
}

CUIButton& CRemitdeskbaseDlg::Button(int id) {
    switch (id) {
        case kFirst:
            return first_;
        case kPrev:
            return prev_;
        case kNext:
            return next_;
        case kLast:
            return last_;
        case kGo:
            return go_;
        case kColumns:
            return columns_;
        default:
            return preview_;
    }
}

void CRemitdeskbaseDlg::CreatePagingBar(int y) {
    chooser_ = std::make_unique<CSelectcolumn>(this);
    chooser_->CreateModeless();
    chooser_->ShowWindow(ui::SW_HIDE);
    const std::uint32_t style = ui::WS_CHILD;
    label_.Create("第 0 页 共 0 页 | 共 0 条", style, {90, y, 340, y + 20}, this, kLabel);
    const struct {
        CUIButton* b;
        const char* text;
        int id, x, w;
    } pages[] = {{&first_, "首页", kFirst, 440, 40},
                 {&prev_, "上一页", kPrev, 485, 50},
                 {&next_, "下一页", kNext, 540, 50},
                 {&last_, "尾页", kLast, 595, 40}};
    for (const auto& p : pages) {
        p.b->Create(p.text, style, {p.x, y, p.x + p.w, y + 22}, this, p.id);
        p.b->SetBitmaps(8008, 8007, 8005, 8006, false);
        p.b->SetCaption(p.text, 0);
    }
    box_.Create("", style | ui::WS_BORDER, {638, y, 676, y + 20}, this, kBox);
    box_.m_nMode = 1;  // digits only
    go_.Create("", style, {680, y, 700, y + 20}, this, kGo);
    go_.SetBitmaps(8011, 8010, 8009, 8057, false);
    columns_.Create("列表项", style, {700, y, 765, y + 22}, this, kColumns);
    columns_.SetBitmaps(8052, 8051, 8050, 8050, false);
    columns_.SetCaption("列表项", 0);
    preview_.Create("预览页", style, {740, y, 805, y + 22}, this, kPreview);
    preview_.SetCaption("预览页", 0);
    preview_.ShowWindow(ui::SW_HIDE);  // made, never shown
    UpdatePagingButtons(false);
    for (ui::Window* w :
         std::initializer_list<ui::Window*>{&label_, &first_, &prev_, &next_, &last_, &box_, &go_, &columns_})
        w->ShowWindow(ui::SW_SHOW);
}

void CRemitdeskbaseDlg::UpdatePagingButtons(bool hasRows) {
    const auto state = remit::PagingFor(m_nCurrentPage, m_nPageCount, hasRows);
    if (!state) return;
    first_.EnableWindow(state->firstPrev);
    prev_.EnableWindow(state->firstPrev);
    next_.EnableWindow(state->nextLast);
    last_.EnableWindow(state->nextLast);
    go_.EnableWindow(state->go);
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
    if (const auto to = remit::PageToQuery(steps[id - kFirst], m_nCurrentPage, m_nPageCount, box_.GetWindowText())) {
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

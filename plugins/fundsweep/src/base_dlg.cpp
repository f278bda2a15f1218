#include "base_dlg.h"

#include "remitdesk/paging.h"

namespace ui = platform::ui;

CFundsweepbasedlg::CFundsweepbasedlg(ui::Window* parent, const char* name) : Dialog(parent) {
    SetTemplate(name, ui::WS_CHILD, ui::Size{870, 520});
}

CFundsweepbasedlg::~CFundsweepbasedlg() {
    DestroyWindow();
}

CUIButton& CFundsweepbasedlg::PagerButton(int id) {
    CUIButton* b = bar_.Find(id);
    return b ? *b : bar_.go;
}

void CFundsweepbasedlg::CreatePager(int y) {
    bar_.Create(this, y, {20, 500, kFirst, {13014, 13013, 13009, 13012}, {13010, 13015, 13011, 13016}});
}

void CFundsweepbasedlg::UpdatePager(bool enable) {
    bar_.Update(m_nCurPage, m_nPageCount, enable);
}

bool CFundsweepbasedlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    using S = remit::PagingStep;
    const std::pair<int, S> steps[] = {{kFirst, S::First}, {kPrev, S::Prev}, {kNext, S::Next}, {kLast, S::Last}, {kGo, S::Go}};
    for (const auto& [button, step] : steps) {
        if (int(id) != button) continue;
        if (const auto to = remit::PageToQuery(step, m_nCurPage, m_nPageCount, bar_.box.GetWindowText())) {
            m_nCurPage = *to;
            QueryPage();
        }
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

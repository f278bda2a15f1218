#include "base_dlg.h"

#include "fundsweep/pager.h"
#include "remitdesk/paging.h"

namespace ui = platform::ui;

CFundsweepbasedlg::CFundsweepbasedlg(ui::Window* parent, const char* name) : Dialog(parent) {
    SetTemplate(name, ui::WS_CHILD, ui::Size{870, 520});
}

CFundsweepbasedlg::~CFundsweepbasedlg() {
    DestroyWindow();
}

CUIButton& CFundsweepbasedlg::PagerButton(int id) {
    switch (id) {
        case kFirst:
            return first_;
        case kPrev:
            return prev_;
        case kNext:
            return next_;
        case kLast:
            return last_;
        default:
            return go_;
    }
}

void CFundsweepbasedlg::CreatePager(int y) {
    const std::uint32_t style = ui::WS_CHILD;
    label_.Create("第 0 页 共 0 页 | 共 0 条", style, {20, y, 270, y + 20}, this, kLabel);
    const struct {
        CUIButton* b;
        const char* text;
        int id, x, w;
    } pages[] = {{&first_, "首页", kFirst, 500, 40},
                 {&prev_, "上一页", kPrev, 545, 50},
                 {&next_, "下一页", kNext, 600, 50},
                 {&last_, "尾页", kLast, 655, 40}};
    for (const auto& p : pages) {
        p.b->Create(p.text, style, {p.x, y, p.x + p.w, y + 22}, this, p.id);
        p.b->SetBitmaps(13014, 13013, 13009, 13012, false);
        p.b->SetCaption(p.text, 0);
    }
    box_.Create("", style | ui::WS_BORDER, {698, y, 736, y + 20}, this, kBox);
    box_.m_nMode = 1;
    go_.Create("", style, {740, y, 760, y + 20}, this, kGo);
    go_.SetBitmaps(13010, 13015, 13011, 13016, false);
    UpdatePager(false);
    for (ui::Window* w : std::initializer_list<ui::Window*>{&label_, &first_, &prev_, &next_, &last_, &box_, &go_})
        w->ShowWindow(ui::SW_SHOW);
}

void CFundsweepbasedlg::UpdatePager(bool enable) {
    const auto state = fund::PagerFor(enable, m_nCurPage, m_nPageCount);
    if (!state) return;
    first_.EnableWindow(state->first);
    prev_.EnableWindow(state->prev);
    next_.EnableWindow(state->next);
    last_.EnableWindow(state->last);
    go_.EnableWindow(state->go);
}

bool CFundsweepbasedlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    using S = remit::PagingStep;
    const std::pair<int, S> steps[] = {{kFirst, S::First}, {kPrev, S::Prev}, {kNext, S::Next}, {kLast, S::Last}, {kGo, S::Go}};
    for (const auto& [button, step] : steps) {
        if (int(id) != button) continue;
        if (const auto to = remit::PageToQuery(step, m_nCurPage, m_nPageCount, box_.GetWindowText())) {
            EmptyList();
            m_nCurPage = *to;
            QueryPage();
        }
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

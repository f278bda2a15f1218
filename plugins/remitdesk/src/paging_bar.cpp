#include "paging_bar.h"

#include "remitdesk/paging.h"

namespace ui = platform::ui;

void CPagingBar::Create(ui::Window* parent, int y, const PagingBarLook& look) {
    firstId_ = look.firstId;
    const std::uint32_t style = ui::WS_CHILD;
    label.Create("第 0 页 共 0 页 | 共 0 条", style, {look.labelLeft, y, look.labelLeft + 250, y + 20},
                 parent, kLabel);
    const int x = look.buttonsLeft;
    const struct {
        CUIButton* b;
        const char* text;
        int id, x, w;
    } pages[] = {{&first, "首页", look.firstId, x, 40},
                 {&prev, "上一页", kPrev, x + 45, 50},
                 {&next, "下一页", kNext, x + 100, 50},
                 {&last, "尾页", kLast, x + 155, 40}};
    const int* pb = look.pageBitmaps;
    for (const auto& p : pages) {
        p.b->Create(p.text, style, {p.x, y, p.x + p.w, y + 22}, parent, p.id);
        p.b->SetBitmaps(pb[0], pb[1], pb[2], pb[3], false);
        p.b->SetCaption(p.text, 0);
    }
    box.Create("", style | ui::WS_BORDER, {x + 198, y, x + 236, y + 20}, parent, kBox);
    box.m_nMode = 1;  // digits only
    go.Create("", style, {x + 240, y, x + 260, y + 20}, parent, kGo);
    go.SetBitmaps(look.goBitmaps[0], look.goBitmaps[1], look.goBitmaps[2], look.goBitmaps[3], false);
    Update(0, 0, false);
    for (ui::Window* w : std::initializer_list<ui::Window*>{&label, &first, &prev, &next, &last, &box, &go})
        w->ShowWindow(ui::SW_SHOW);
}

void CPagingBar::Update(int page, int count, bool hasRows) {
    const auto state = remit::PagingFor(page, count, hasRows);
    if (!state) return;
    first.EnableWindow(state->firstPrev);
    prev.EnableWindow(state->firstPrev);
    next.EnableWindow(state->nextLast);
    last.EnableWindow(state->nextLast);
    go.EnableWindow(state->go);
}

void CPagingBar::ShowLabel(const std::string& text) {
    label.SetWindowText(text);
    label.SetLabelText(text, "");
}

CUIButton* CPagingBar::Find(int id) {
    if (id == firstId_) return &first;
    switch (id) {
        case kPrev:
            return &prev;
        case kNext:
            return &next;
        case kLast:
            return &last;
        case kGo:
            return &go;
        default:
            return nullptr;
    }
}

#pragma once

#include <string>

#include "commonui/ui_button.h"
#include "commonui/ui_edit.h"
#include "commonui/ui_label.h"
#include "platform/ui/window.h"

// The paging bar under a work page's list: the page label, 首页 上一页 下一页
// 尾页, the page box (digits only) and GO, each plug-in with its own pictures.
struct PagingBarLook {
    int labelLeft;    // the label, 250 wide
    int buttonsLeft;  // 首页; the other buttons, the box and GO follow it
    int firstId;      // 首页's id; 上一页 to GO are 1103-1106, the box 1179, the label 1180
    int pageBitmaps[4], goBitmaps[4];
};

class CPagingBar {
public:
    static constexpr int kLabel = 1180, kPrev = 1103, kNext = 1104, kLast = 1105, kBox = 1179, kGo = 1106;

    // Made at row `y` of `parent`, its buttons off, and shown.
    void Create(platform::ui::Window* parent, int y, const PagingBarLook& look);
    // The buttons for page `page` of `count` (see remit::PagingFor).
    void Update(int page, int count, bool hasRows);
    // The label's text, drawn as it is.
    void ShowLabel(const std::string& text);
    // The button with that id; null for another id.
    CUIButton* Find(int id);

    CUILabel label;
    CUIButton first, prev, next, last, go;
    CUIEdit box;

private:
    int firstId_ = 0;
};

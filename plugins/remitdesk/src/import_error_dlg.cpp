#include "import_error_dlg.h"

#include <cstdio>

#include "small_dlgs.h"

namespace ui = platform::ui;

namespace {
constexpr std::uint32_t kChild = ui::WS_CHILD | ui::WS_VISIBLE;
}

CCRemitdeskpldrerror::CCRemitdeskpldrerror(ui::Window* parent) : Dialog(parent) {
    SetTemplate("信息", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, ui::Size{420, 320});
}

CCRemitdeskpldrerror::~CCRemitdeskpldrerror() {
    DestroyWindow();
}

void CCRemitdeskpldrerror::AddFailure(const std::string& text) {
    failures_.push_back(text);
}

bool CCRemitdeskpldrerror::OnInitDialog() {
    count_.Create("导入失败的数据", kChild, {15, 12, 400, 32}, this, kCount);
    count_.SetTextColor(ui::Rgb(0, 0, 0));
    list_.Create("", kChild | ui::WS_BORDER, {15, 38, 405, 262}, this, kList);
    exit_.Create("退出", kChild, {175, 285, 245, 307}, this, kExit);
    exit_.SetBitmaps(8030, 8029, 8027, 8028, false);
    exit_.SetCaption("退出", 0);
    for (const std::string& line : failures_) list_.AddString(line);
    char text[64];
    std::snprintf(text, sizeof text, "导入时总共有 %d 条失败:", static_cast<int>(failures_.size()));
    count_.SetLabelText(text, "");
    failures_.clear();
    return true;
}

void CCRemitdeskpldrerror::OnPaint() {
    PaintBand(this);
}

bool CCRemitdeskpldrerror::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kExit) {
        EndDialog(ui::IDOK);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

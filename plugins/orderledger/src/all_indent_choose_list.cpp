#include "all_indent_choose_list.h"

#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"

namespace ui = platform::ui;

namespace {

constexpr int kBoxIds[CAllIndentChooseList::kColumns] = {25492, 25491, 25500, 25505, 25495, 25496, 25506,
                                                         25507, 25508, 25490, 25493, 25494, 25497, 25498,
                                                         25499, 25501, 34721, 34734, 34812, 34722, 34810};
constexpr int kCheckedAtStart = 8;

}  // namespace

const std::array<const char*, CAllIndentChooseList::kColumns>& CAllIndentChooseList::ColumnNames() {
    static const std::array<const char*, kColumns> names = {
        "订单号",   "订单金额",     "订单类型",       "付款状态",       "来源方式", "付款方式", "下单时间",
        "第三方流水", "订单状态",   "买家姓名",       "买家联系方式",   "邮箱",     "下订人",   "收货人姓名",
        "收货人联系方式", "收货人详细地址", "运费(元)", "服务费(元)", "送货方式", "发票信息", "审核状态"};
    return names;
}

CAllIndentChooseList::CAllIndentChooseList(ui::Window* parent) : Dialog(parent) {
    SetTemplate("", ui::WS_CHILD, {240, 300});
}

bool CAllIndentChooseList::OnInitDialog() {
    for (int i = 0; i < kColumns; ++i) {
        const int col = i % 2, row = i / 2;
        boxes_[i] = std::make_unique<ui::Button>();
        boxes_[i]->Create(ColumnNames()[i], ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_AUTOCHECKBOX,
                          {10 + col * 112, 8 + row * 22, 10 + col * 112 + 110, 8 + row * 22 + 18}, this, kBoxIds[i]);
        saved_[i] = i < kCheckedAtStart ? 1 : 0;
        boxes_[i]->SetCheck(saved_[i]);
    }
    ok_.Create("确定", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, {70, 256, 150, 282}, this, ui::IDOK);
    ok_.SetBitmaps(14008, 14007, 14009, 14006, false);
    ok_.SetCaption("确定", 0);
    ok_.SetFontHeight(13);
    return true;
}

ui::Button* CAllIndentChooseList::Box(int position) {
    return position >= 0 && position < kColumns ? boxes_[position].get() : nullptr;
}

void CAllIndentChooseList::FocusListButton() {
    if (ui::Window* parent = GetParent())
        if (ui::Window* button = parent->GetDlgItem(kListButton)) button->SetFocus();
}

void CAllIndentChooseList::Confirm() {
    for (int i = 0; i < kColumns; ++i) saved_[i] = boxes_[i] && boxes_[i]->GetCheck() ? 1 : 0;
    if (ui::Window* parent = GetParent())
        parent->SendMessage(WM_ORDERLIST_COLUMNS, 0, ui::LParam(saved_.data()));
    else
        ui::MessageBox(GetSafeHwnd(), "设置失败", "", ui::MB_OK);
    FocusListButton();
    ShowWindow(ui::SW_HIDE);
}

void CAllIndentChooseList::OnCancel() {
    FocusListButton();
    ShowWindow(ui::SW_HIDE);
}

void CAllIndentChooseList::OnShowWindow(bool show, unsigned status) {
    Dialog::OnShowWindow(show, status);
    if (show) {
        // What was changed without "确定" is dropped.
        for (int i = 0; i < kColumns; ++i)
            if (boxes_[i]) boxes_[i]->SetCheck(saved_[i]);
        return;
    }
    // The list's button label follows the chooser (lParam 0: not a click).
    if (ui::Window* parent = GetParent()) parent->SendMessage(ui::WM_COMMAND, ui::WParam(kListButton), 0);
}

bool CAllIndentChooseList::OnEraseBkgnd(ui::Dc& dc) {
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    return true;
}

std::optional<ui::Brush> CAllIndentChooseList::OnCtlColor(ui::Dc& dc, ui::Window*, unsigned ctlColor) {
    if (ctlColor != ui::CTLCOLOR_STATIC && ctlColor != ui::CTLCOLOR_BTN) return std::nullopt;
    dc.SetBkMode(ui::TRANSPARENT);
    return ui::Brush::Hollow();
}

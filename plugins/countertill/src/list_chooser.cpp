#include "countertill/list_chooser.h"

#include "platform/ui/msgbox.h"

using namespace platform::ui;

namespace {

struct Box {
    int id;
    const char* caption;
    bool visible;
    Rect du;  // x, y, width, height in dialog units
};
// In flag order.
const Box kBoxes[CListItemChooses::kColumns] = {
    {25503, "序号", false, {46, 3, 30, 12}},     {25492, "商品编号", true, {3, 28, 43, 9}},
    {25491, "商品名称", true, {3, 15, 44, 9}},   {25500, "库存", true, {3, 132, 44, 9}},
    {25505, "+数量-", false, {46, 17, 30, 12}},  {25495, "市场价", true, {3, 67, 44, 9}},
    {25496, "会员价", true, {3, 80, 44, 9}},     {25506, "优惠价格", false, {46, 30, 41, 12}},
    {25507, "折扣", false, {46, 42, 32, 12}},    {25508, "小计", false, {46, 57, 29, 12}},
    {25490, "商品类别", true, {3, 2, 44, 9}},    {25493, "条形码", true, {3, 41, 44, 9}},
    {25494, "状态", true, {3, 54, 44, 9}},       {25497, "VIP价", true, {3, 93, 44, 9}},
    {25498, "成本价", true, {3, 106, 44, 9}},    {25499, "运费", true, {3, 119, 44, 9}},
    {25501, "库存预警", true, {3, 145, 44, 9}}};

constexpr int kDefaultTicked = 10;

std::array<int, CListItemChooses::kColumns> Defaults() {
    std::array<int, CListItemChooses::kColumns> d{};
    for (int i = 0; i < kDefaultTicked; ++i) d[std::size_t(i)] = 1;
    return d;
}

Rect Units(const Rect& du) { return {du.left, du.top, du.left + du.right, du.top + du.bottom}; }

}  // namespace

CListItemChooses::CListItemChooses(Window* parent) : Dialog(parent), m_parent(parent) {
    SetTemplateFont("宋体", 10);
}

bool CListItemChooses::Create() {
    const Rect size = MapDialogRect(Rect{0, 0, 89, 187});
    SetTemplate("", WS_CHILD, Size{size.Width(), size.Height()});
    if (!CreateModeless()) return false;
    ShowWindow(SW_HIDE);
    return true;
}

bool CListItemChooses::OnInitDialog() {
    for (int i = 0; i < kColumns; ++i) {
        const Box& b = kBoxes[i];
        m_boxes[std::size_t(i)].Create(b.caption, WS_CHILD | BS_AUTOCHECKBOX | (b.visible ? WS_VISIBLE : 0),
                                       MapDialogRect(Units(b.du)), this, b.id);
    }
    m_btnOk.Create("确定", WS_CHILD | WS_VISIBLE, MapDialogRect(Units({3, 170, 42, 14})), this, IDOK);
    m_btnOk.SetBitmaps(12024, 12021, 12025, 12024, false);
    m_btnOk.SetFontHeight(13);
    m_nColumnFlags = Defaults();
    SetBoxes(m_nColumnFlags);
    return true;
}

void CListItemChooses::SetBoxes(const std::array<int, kColumns>& states) {
    for (int i = 0; i < kColumns; ++i) m_boxes[std::size_t(i)].SetCheck(states[std::size_t(i)] ? BST_CHECKED : BST_UNCHECKED);
}

void CListItemChooses::FocusParentButton() {
    if (!m_parent) return;
    if (Window* b = m_parent->GetDlgItem(kChooserButtonId)) b->SetFocus();
}

void CListItemChooses::OnOK() {
    m_nColumnFlags.fill(0);
    for (int i = 0; i < kColumns; ++i) m_nColumnFlags[std::size_t(i)] = m_boxes[std::size_t(i)].GetCheck() == BST_CHECKED;
    if (m_parent && m_parent->IsWindow())
        m_parent->SendMessage(WM_COLUMNS_CHOSEN, 0, LParam(reinterpret_cast<std::intptr_t>(m_nColumnFlags.data())));
    else
        MessageBox(GetSafeHwnd(), "设置失败", "岚帆台", MB_OK);
    FocusParentButton();
    ShowWindow(SW_HIDE);
}

void CListItemChooses::OnCancel() {
    FocusParentButton();
    ShowWindow(SW_HIDE);
}

void CListItemChooses::SelectAllAndApply() {
    std::array<int, kColumns> all{};
    all.fill(1);
    SetBoxes(all);
    OnOK();
}

void CListItemChooses::RestoreDefaultsAndApply() {
    SetBoxes(Defaults());
    OnOK();
}

void CListItemChooses::OnShowWindow(bool show, unsigned status) {
    Dialog::OnShowWindow(show, status);
    if (show) SetBoxes(m_nColumnFlags);  // unconfirmed clicks forgotten
    else if (m_parent && m_parent->IsWindow()) m_parent->SendMessage(WM_COMMAND, kChooserButtonId, 0);
}

std::optional<Brush> CListItemChooses::OnCtlColor(Dc& dc, Window*, unsigned ctlColor) {
    if (ctlColor == CTLCOLOR_DLG) return Brush(Rgb(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    return Brush::Hollow();
}

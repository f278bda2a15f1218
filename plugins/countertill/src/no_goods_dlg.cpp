/*
 * Takes a typed amount and sends it to the parent window as a cart line booked on the first goods
 * of the local store. Each edit of the box runs through the filter, which puts corrected text
 * back, so OnOK reads text that has been filtered already. The line is the shared g_noGoodsLine,
 * filled in before the parent is told and passed by address.
 */
#include "countertill/no_goods_dlg.h"

#include "clientdb/client_db.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "widgets/plugin_helpers.h"

using namespace platform::ui;

namespace {

// One pass from the left that always returns a beginning of the typed text: "12a3" stops at the
// letter and gives "12", "05" gives "0", and "1.234" gives "1.23" with the warning set.
NoGoodsAmount FilterOnce(const std::string& typed) {
    std::string t = typed;
    bool seenPoint = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // Tested before the rule on a leading point, so ".123" first becomes ".12" with a warning
        // and the next pass empties it.
        if (c == '.' && t.size() - i - 1 > 2) return {t.substr(0, i + 3), true};
        if (c != '.' && (c < '0' || c > '9')) {
            t.resize(i);
            break;
        }
        if (c == '.' && i == 0) return {"", false};
        if (c == '.' && seenPoint) {
            t.resize(i);
            break;
        }
        seenPoint = seenPoint || c == '.';
        if (i == 1 && t[0] == '0' && c != '.') return {"0", false};
    }
    return {t, false};
}

}  // namespace

// The box's change notice comes again for each corrected text: the text is
// filtered until it stands.
NoGoodsAmount FilterNoGoodsAmount(const std::string& typed) {
    NoGoodsAmount r = FilterOnce(typed);
    // Ends because a pass that changes the text shortens it. The warning of an earlier pass is
    // kept even when the last pass has none.
    for (std::string last = typed; r.text != last;) {
        last = r.text;
        const NoGoodsAmount next = FilterOnce(last);
        r.text = next.text;
        r.formatWarning = r.formatWarning || next.formatWarning;
    }
    return r;
}

CNoGoodsCashier::CNoGoodsCashier(Window* parent, std::string appDir)
    : Dialog(parent), m_parent(parent), m_appDir(std::move(appDir)) {
    SetTemplate("无商品收银", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{300, 130});
}

bool CNoGoodsCashier::OnInitDialog() {
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    m_lblAmount.Create("商品金额:", child, {20, 30, 90, 54}, this, 35160);
    m_editAmount.Create("", child | WS_TABSTOP, {95, 28, 280, 56}, this, 35159);
    m_btnOk.Create("确定", child, {60, 80, 140, 110}, this, IDOK);
    m_btnCancel.Create("取消", child, {160, 80, 240, 110}, this, IDCANCEL);
    for (CUIButton* b : {&m_btnOk, &m_btnCancel}) b->SetBitmaps(12024, 12021, 12025, 12024, false);
    m_editAmount.SetFocus();
    return false;
}

void CNoGoodsCashier::OnAmountChanged() {
    // Setting the text below raises the same change notice; the flag keeps that nested call from
    // filtering again.
    if (m_bFiltering) return;
    const std::string text = m_editAmount.GetWindowText();
    const NoGoodsAmount r = FilterNoGoodsAmount(text);
    if (r.text != text) {
        m_bFiltering = true;
        m_editAmount.SetWindowText(r.text);
        m_editAmount.SetSel(int(r.text.size()), int(r.text.size()));
        m_bFiltering = false;
    }
    if (r.formatWarning) ShowHintMessage(GetSafeHwnd(), "输入金额格式不正确,请精确到小数点后两位", 1);
}

void CNoGoodsCashier::LoadNoGoodsItem() {
    std::string id, name;
    clientdb::CClientDb db;
    // If the store can't be opened, both strings stay empty and overwrite the goods of the last
    // line, which OnOK then refuses.
    if (db.Open(m_appDir + "client.db")) db.GetFirstGoods(id, name);
    g_noGoodsLine.goodsId = id;
    g_noGoodsLine.goodsName = name;
}

void CNoGoodsCashier::OnOK() {
    const std::string amount = m_editAmount.GetWindowText();
    if (amount.empty()) {
        MessageBox(GetSafeHwnd(), "输入金额不能为空", "岚帆台温馨提示", MB_OK | MB_ICONWARNING);
        return;
    }
    LoadNoGoodsItem();
    if (g_noGoodsLine.goodsId.empty()) {
        MessageBox(GetSafeHwnd(), "商品编号不存在，请重新输入商品信息", "岚帆台温馨提示", MB_OK | MB_ICONWARNING);
        return;
    }
    g_noGoodsLine.amount = amount;
    // SendMessage returns after the parent has handled the line, so the record has to be complete
    // before the call.
    if (m_parent) m_parent->SendMessage(WM_CASHIER_ADDLINE, 0, LParam(reinterpret_cast<std::intptr_t>(&g_noGoodsLine)));
    EndDialog(IDOK);
}

bool CNoGoodsCashier::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id == 35159 && code == EN_CHANGE) {
        OnAmountChanged();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

std::optional<Brush> CNoGoodsCashier::OnCtlColor(Dc&, Window*, unsigned ctlColor) {
    if (ctlColor == CTLCOLOR_DLG) return Brush(Rgb(255, 255, 255));
    return std::nullopt;
}

LResult CNoGoodsCashier::WindowProc(const Message& msg) {
    if (msg.id == WM_HELP) return 1;
    return Dialog::WindowProc(msg);
}

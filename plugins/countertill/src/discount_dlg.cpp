#include "countertill/discount_dlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/host_context.h"
#include "countertill/cart.h"
#include "countertill/shortcut_dlg.h"
#include "countertill/till_state.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window_frame.h"

using namespace platform::ui;

namespace {

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

std::string Formatted(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

DiscountBoxCheck CheckDiscountBox(const std::string& t, double limit) {
    const std::size_t first = t.find('.');
    if (first != std::string::npos) {
        const std::size_t second = t.find('.', first + 1);
        if (second != std::string::npos) return {DiscountBoxCheck::kRewrite, t.substr(0, second) + t.substr(second + 1)};
    }
    if (t.size() > 2 && t.compare(0, 2, "00") == 0) return {DiscountBoxCheck::kRewrite, t.substr(2)};
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (IsNumberChar(t[i])) {
            if (std::atof(t.c_str()) > limit) return {DiscountBoxCheck::kOverLimit, {}};
            continue;
        }
        const std::string rest = t.substr(0, i) + t.substr(i + 1);
        if (std::atof(rest.c_str()) > limit) return {DiscountBoxCheck::kOverLimit, {}, true};
        return {DiscountBoxCheck::kRewrite, rest};
    }
    return {DiscountBoxCheck::kAccept, t};
}

void CDiscountBoxesDlg::OnDestroy() {
    Dialog::OnDestroy();
    const HostContext* ctx = Counter().hostContext;
    RunShortcutStartup(nullptr, ctx ? ctx->m_strAppDir : std::string());
}

CDiscountBoxesDlg::CDiscountBoxesDlg(Window* parent, const char* title, double amountLimitTimes,
                                     const char* amountWarning)
    : Dialog(parent), m_strTitle(title), m_dAmountLimitTimes(amountLimitTimes), m_strAmountWarning(amountWarning) {
    SetTemplate(title, WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{320, 190});
}

std::string CDiscountBoxesDlg::RateText(double rate, double nearHundred) {
    return Formatted(std::fabs(rate - 100) < nearHundred ? "%.0lf" : "%.2lf", rate);
}

bool CDiscountBoxesDlg::OnInitDialog() {
    platform::ui::SetWindowIcons(GetSafeHwnd(), 5, 5);
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    m_lblTitle.Create(m_strTitle, child, {20, 12, 300, 34}, this, 34520);
    m_lblRate.Create("折扣率:", child, {20, 50, 100, 74}, this, 34521);
    m_editRate.Create("", child | WS_TABSTOP, {105, 48, 250, 76}, this, 34514);
    m_lblPercent.Create("%", child, {255, 50, 280, 74}, this, 34522);
    m_lblAmount.Create("折扣金额:", child, {20, 90, 100, 114}, this, 34523);
    m_lblYuan.Create("￥", child, {85, 90, 104, 114}, this, 34524);
    m_editAmount.Create("", child | WS_TABSTOP, {105, 88, 250, 116}, this, 34515);
    m_btnOk.Create("确定", child, {60, 140, 140, 170}, this, 25579);
    m_btnCancel.Create("取消", child, {180, 140, 260, 170}, this, 25560);
    for (CUIButton* b : {&m_btnOk, &m_btnCancel}) {
        b->SetBitmaps(12024, 12021, 12025, 12024, false);
        b->SetFontHeight(13);
    }
    OpenBoxes();
    m_editRate.SetFocus();
    m_editRate.SetSel(0, -1);
    return false;
}

void CDiscountBoxesDlg::Restore(Edit& box, const std::string& text) {
    box.SetWindowText(text);
    box.SetSel(int(text.size()), int(text.size()));
    box.SetFocus();
}

void CDiscountBoxesDlg::SetAmountQuietly(const std::string& text) {
    m_bAmountDrivesRate = false;
    m_editAmount.SetWindowText(text);
}

void CDiscountBoxesDlg::OnRateChanged() {
    const std::string t = m_editRate.GetWindowText();
    const DiscountBoxCheck c = CheckDiscountBox(t, 100);
    switch (c.kind) {
        case DiscountBoxCheck::kRewrite:
            m_strLastRate = c.text;
            m_editRate.SetWindowText(c.text);
            return;
        case DiscountBoxCheck::kOverLimit:
            MessageBox(GetSafeHwnd(), "折扣率不能超过100,请检查输入是否正确", "岚帆台温馨提示", MB_OK | MB_ICONQUESTION);
            if (c.emptied) {
                m_editRate.SetWindowText("");
                m_editRate.SetSel(int(m_strLastRate.size()), int(m_strLastRate.size()));
                m_editRate.SetFocus();
            } else {
                Restore(m_editRate, m_strLastRate);
                AfterRateRefused();
            }
            return;
        case DiscountBoxCheck::kAccept: break;
    }
    if (m_bRateDrivesAmount) SetAmountQuietly(Formatted("%.2lf", m_dBase * std::atof(t.c_str()) / 100));
    m_bRateDrivesAmount = true;
    m_strLastRate = m_editRate.GetWindowText();
}

void CDiscountBoxesDlg::OnAmountChanged() {
    const std::string t = m_editAmount.GetWindowText();
    const DiscountBoxCheck c = CheckDiscountBox(t, m_dBase * m_dAmountLimitTimes);
    switch (c.kind) {
        case DiscountBoxCheck::kRewrite:
            m_strLastAmount = c.text;
            m_editAmount.SetWindowText(c.text);
            return;
        case DiscountBoxCheck::kOverLimit:
            MessageBox(GetSafeHwnd(), m_strAmountWarning, "岚帆台温馨提示", MB_OK | MB_ICONQUESTION);
            if (c.emptied) m_editAmount.SetWindowText("");
            else Restore(m_editAmount, m_strLastAmount);
            return;
        case DiscountBoxCheck::kAccept: break;
    }
    if (m_bAmountDrivesRate && m_dBase != 0) {
        m_bRateDrivesAmount = false;
        m_editRate.SetWindowText(Formatted("%.2lf", std::atof(t.c_str()) / m_dBase * 100));
    }
    m_bAmountDrivesRate = true;
    m_strLastAmount = m_editAmount.GetWindowText();
}

// Enter: the confirmation, then closed with OK whatever it said.
void CDiscountBoxesDlg::OnOK() {
    (void)OnConfirm();
    EndDialog(IDOK);
}

bool CDiscountBoxesDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case 34514:
            if (code == EN_CHANGE) OnRateChanged();
            return true;
        case 34515:
            if (code == EN_CHANGE) OnAmountChanged();
            return true;
        case 25579:
            if (OnConfirm()) EndDialog(IDOK);
            return true;
        case 25560: EndDialog(IDCANCEL); return true;
        default: return Dialog::OnCommand(id, code, control);
    }
}

std::optional<Brush> CDiscountBoxesDlg::OnCtlColor(Dc& dc, Window*, unsigned ctlColor) {
    if (ctlColor == CTLCOLOR_DLG) return Brush(Rgb(255, 255, 255));
    if (ctlColor != CTLCOLOR_STATIC) return std::nullopt;
    dc.SetBkMode(TRANSPARENT);
    return Brush::Hollow();
}

LResult CDiscountBoxesDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_HELP) return 1;
    return Dialog::WindowProc(msg);
}

CPerDiscountDlg::CPerDiscountDlg(Window* parent)
    : CDiscountBoxesDlg(parent, "单品打折", 10, "输入的折扣金额超过了市场价的10倍,请检查输入是否正确.") {}

void CPerDiscountDlg::OpenBoxes() {
    m_dBase = std::atof(m_strMarketPrice.c_str());
    m_editAmount.SetWindowText(m_strPrice);
    m_strLastAmount = m_strPrice;
    const double rate = m_dBase == 0 ? 100 : std::atof(m_strPrice.c_str()) / m_dBase * 100;
    m_strLastRate = RateText(rate, 1e-7);
    m_editRate.SetWindowText(m_strLastRate);
}

bool CPerDiscountDlg::OnConfirm() {
    const std::string amount = m_editAmount.GetWindowText();
    if (amount.empty() || std::atof(amount.c_str()) == 0) {
        MessageBox(GetSafeHwnd(), "折扣金额不能为空或0,请重新输入", "岚帆台温馨提示", MB_OK | MB_ICONQUESTION);
        return false;
    }
    g_strItemPrice = amount;
    return true;
}

CAlldiscountDlg::CAlldiscountDlg(Window* parent, CartGrid& cart)
    : CDiscountBoxesDlg(parent, "整单打折", 100, "输入的合计金额超过了原合计金额的100倍,请检查输入是否正确."),
      m_cart(cart) {}

void CAlldiscountDlg::OpenBoxes() {
    m_dBase = std::atof(g_strGoodsSum.c_str());
    m_editAmount.SetWindowText(g_strGoodsSum);
    m_editRate.SetWindowText(RateText(std::atof(g_strOrderRate.c_str()), 1e-7));
}

// The amount of the rate given back, in whole yuan.
void CAlldiscountDlg::AfterRateRefused() {
    SetAmountQuietly(Formatted("%.0lf", std::atof(m_strLastRate.c_str()) * std::atof(g_strGoodsSum.c_str()) / 100));
}

// Nothing is written before the amount is accepted: a later Cancel leaves
// the rate as it was.
bool CAlldiscountDlg::OnConfirm() {
    const double sum = std::atof(g_strGoodsSum.c_str());
    const double rate = std::atof(m_editRate.GetWindowText().c_str());
    const std::string amount = m_editAmount.GetWindowText();
    if (amount.empty() || std::atof(amount.c_str()) == 0) {
        MessageBox(GetSafeHwnd(), "合计金额不能为空或0,请重新输入", "岚帆台温馨提示", MB_OK | MB_ICONQUESTION);
        return false;
    }
    g_strOrderRate = RateText(rate, 0.1);
    m_cart.rateText = g_strOrderRate + "%";
    const double a = std::atof(amount.c_str());
    const double total = a > sum ? sum * rate / 100 : a;
    const double old = std::atof(m_cart.totalText.c_str());
    m_cart.totalText = Formatted("%.2lf", total);
    m_cart.savingsText = Formatted("%.2lf", std::atof(m_cart.savingsText.c_str()) + (old - total));
    return true;
}

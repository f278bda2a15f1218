// The window's pay ways: a mouse press on a pay button goes to the payment
// form, the same pay way from the keyboard to the plug-in's own dialogs.

#include <cstdio>
#include <cstdlib>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/order_row_text.h"
#include "checkoutslip/bank_web_sign_dlg.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/top_level.h"
#include "quicktill/bankpay_dlg.h"
#include "quicktill/cash_pay_dlg.h"
#include "quicktill/quick_pay_dlg.h"
#include "quicktill/stored_value_frame.h"
#include "quicktill/till_dlg.h"
#include "quicktill/till_hotkeys.h"
#include "quicktill/till_state.h"
#include "quicktill/wallet_frame.h"
#include "quicktill_kit/fee_query.h"
#include "quicktill_kit/wait_job.h"
#include "widgets/plugin_helpers.h"

using namespace platform::ui;

namespace {

constexpr const char* kCaption = "岚帆台温馨提示";
constexpr unsigned kVkUp = 0x26, kVkDown = 0x28;

// Clears the cardholder's fee flag on every way out of the bank-card road.
struct FeeFlagReset {
    bool& flag;
    ~FeeFlagReset() { flag = false; }
};

}  // namespace

int CFastCounterTillUIDlg::PayFormCode(int buttonId) {
    switch (buttonId) {
        case 1142: return 6;
        case 1101: return 7;
        case 1100: return 9;
        case 1143: return 14;
        case 5043: return 16;
        case 5044: return 17;
        default: return 0;
    }
}

bool CFastCounterTillUIDlg::TerminalUpdating() {
    const HostContext* ctx = Context();
    if (!ctx || ctx->m_nTmsIdle != 0) return false;
    ShowHintMessage(GetSafeHwnd(), "pos机正在更新程序，请稍后再试!", 0);
    return true;
}

bool CFastCounterTillUIDlg::FeeTotal(const std::string& amount, std::string& total) {
    HostContext* ctx = Context();
    total = amount;
    if (!ctx || ctx->m_strMerIsMerchFee != "0") {
        m_strFee = "0.00";
        return true;
    }
    int rc = -1;
    std::string withFee, error;
    const std::string isT0 = ctx->m_bT0Enabled ? "1" : "0";
    RunBehindWaitDialog(this, ctx->m_strAppDir + "image/checking.gif", [&] {
        rc = QueryFeeInfo(isT0, withFee, ctx->m_strUrl, ctx->m_strMerchNo, amount, error);
    });
    if (rc != 0) {
        MessageBox(GetSafeHwnd(), "获取手续费失败：" + error, kCaption, MB_OK | MB_ICONWARNING);
        WriteLog("获取手续费失败", error.c_str());
        return false;
    }
    WriteLog("快速收银--返回总金额:", withFee.c_str());
    m_strFee = FormatAmount(std::atof(withFee.c_str()) - std::atof(amount.c_str()));
    total = withFee;
    return true;
}

bool CFastCounterTillUIDlg::RefusedTotal(const std::string& total) {
    std::string refusal;
    if (std::atof(total.c_str()) > kMaxAmount)
        refusal = "尊敬的商户，您好！此次交易金额合计已超过50万元人民币，不能完成交易。\n如有疑问，请致电客服热线：" +
                  InfoSetting(Context(), "ServiceTel", "400-000-0000");
    else if (m_rows.Cell(1, "序号").empty())
        refusal = "还没有输入金额，请输入大于0小于或等于500000的数字（单笔交易限额最高不超过50万元人民币）";
    if (refusal.empty()) return false;
    MessageBox(GetSafeHwnd(), refusal, kCaption, MB_OK | MB_ICONWARNING);
    m_editAmount.SetFocus();
    return true;
}

void CFastCounterTillUIDlg::PayByBankCard() {
    HostContext* ctx = Context();
    if (!ctx) return;
    m_bCardholderPaysFee = true;  // BuildOrder puts the fee into the order's total
    FeeFlagReset reset{m_bCardholderPaysFee};
    if (TerminalUpdating()) return;
    if (ctx->m_strSpare47 != "1") {  // the agreement state
        CBankWebSignDlg page(this);
        page.DoModal();
        if (!page.signedAgreement()) return;
    }
    const std::string amount = totalText();
    std::string total;
    if (!FeeTotal(amount, total) || RefusedTotal(total) || !BuildOrder()) return;
    bool paid = false;
    {
        CQuickTillBankpayDlg dlg(this);
        dlg.SetSubtotal(amount);
        dlg.SetFee(m_strFee);
        dlg.SetAmountText(total);
        dlg.SetOrderInsertHead(WriteOrderRowText(m_order->head));
        dlg.SetOrderRequest(m_order->orderJson);
        dlg.SetOrderInfo(m_order->block);
        dlg.SetPospJson(m_order->pospJson);
        dlg.DoModal();
        paid = dlg.m_bPaid;
    }
    m_editAmount.SetFocus();
    m_order->goods.clear();
    m_order->block.goods = 0;
    if (paid) {
        AfterBankCardPaid(total);
        ResetRows();
    }
    ShowT0Labels();
    Invalidate();
}

// The T+0 quota left after a paid card sale, where the answer said the
// day's quota applies.
void CFastCounterTillUIDlg::AfterBankCardPaid(const std::string& total) {
    HostContext* ctx = Context();
    if (!ctx || !ctx->m_bT0Enabled || ctx->m_strT0Info[3] != "000") return;
    const double available = std::atof(ctx->m_strT0Info[1].c_str()), paid = std::atof(total.c_str());
    char text[64];
    std::snprintf(text, sizeof text, "%.2lf", available - paid);
    ctx->m_strT0Info[1] = available < paid ? std::string("0.00") : std::string(text);
}

void CFastCounterTillUIDlg::PayInCash() {
    const std::string amount = totalText();
    if (RefusedTotal(amount) || !BuildOrder()) return;
    bool paid = false;
    {
        CQuickTillCashPayDlg dlg(this);
        dlg.SetAmountText(amount);
        dlg.SetOrderInsertHead(WriteOrderRowText(m_order->head));
        dlg.SetOrderRequest(m_order->orderJson);
        dlg.DoModal();
        paid = dlg.m_bPaid;
    }
    m_editAmount.SetFocus();
    if (paid) ResetRows();
}

void CFastCounterTillUIDlg::PayByQuickCard() {
    if (TerminalUpdating()) return;
    const std::string amount = totalText();
    if (RefusedTotal(amount) || !BuildOrder()) return;
    bool paid = false;
    {
        CQuickTillYYSDDlg dlg(this);
        dlg.SetAmountText(amount);
        dlg.SetOrderInsertHead(WriteOrderRowText(m_order->head));
        dlg.SetOrderRequest(m_order->orderJson);
        dlg.DoModal();
        paid = dlg.m_bPaid;
    }
    if (paid) ResetRows();
}

void CFastCounterTillUIDlg::PayByStoredValue(int mode) {
    if (TerminalUpdating()) return;
    const std::string amount = totalText();
    if (RefusedTotal(amount) || !BuildOrder()) return;
    bool paid = false;
    {
        CPayparentdlg dlg(this);
        dlg.SetAmountText(amount);
        dlg.SetOrderRequest(m_order->orderJson);
        dlg.SetOrderInsertHead(WriteOrderRowText(m_order->head));
        dlg.m_nPayMode = mode;
        dlg.DoModal();
        paid = dlg.PaymentTaken();
    }
    m_editAmount.SetFocus();
    if (paid) ResetRows();
}

void CFastCounterTillUIDlg::PayByWallet(bool weChat) {
    const std::string amount = totalText();
    if (RefusedTotal(amount) || !BuildOrder()) return;
    bool paid = false;
    {
        CWalletFrameDlg dlg(this, weChat);
        dlg.SetAmountText(amount);
        dlg.SetOrderInsertHead(WriteOrderRowText(m_order->head));
        dlg.SetOrderRequest(m_order->orderJson);
        dlg.DoModal();
        paid = dlg.paid();
    }
    m_editAmount.SetFocus();
    if (paid) ResetRows();
}

void CFastCounterTillUIDlg::RegisterHotKeys() {
    RegisterTillHotKeys(GetSafeHwnd(), Context(), Till().limitCode);
    if (Till().limitCode != 1) {
        m_btnBank.EnableWindow(false);
        m_btnQuickCard.EnableWindow(false);
    }
}

void CFastCounterTillUIDlg::UnregisterHotKeys() { UnregisterTillHotKeys(GetSafeHwnd()); }

void CFastCounterTillUIDlg::OnHotKey(int id) {
    const TillHotKey* key = FindTillHotKey(id);
    if (!key || !IsWindowEnabled()) return;  // behind a modal window the keys do nothing
    if (key->button) {
        Window* b = GetDlgItem(key->button);
        if (!b || !b->IsWindowEnabled()) return;
    }
    switch (key->action) {
        case TillKeyAction::Close: OnCancel(); break;
        case TillKeyAction::Settings: OpenShortcutSettings(); break;
        case TillKeyAction::Nothing: break;
        case TillKeyAction::FocusAmount: m_editAmount.SetFocus(); break;
        case TillKeyAction::Continue: OnContinue(); break;
        case TillKeyAction::BankCard: PayByBankCard(); break;
        case TillKeyAction::Cash: PayInCash(); break;
        case TillKeyAction::QuickCard: PayByQuickCard(); break;
        case TillKeyAction::Increase: IncreaseQuantity(); break;
        case TillKeyAction::Decrease: DecreaseQuantity(); break;
        case TillKeyAction::Reset: ResetRows(); break;
        case TillKeyAction::Delete: DeleteSelectedRow(); break;
        case TillKeyAction::Up:
        case TillKeyAction::Down: {
            const unsigned vk = key->action == TillKeyAction::Up ? kVkUp : kVkDown;
            SendMessage(WM_KEYDOWN, vk, 0);
            m_grid.SendMessage(WM_KEYDOWN, vk, 0);
            // The rows' selection follows, within the data rows.
            const int target = m_rows.Selected() + (key->action == TillKeyAction::Up ? -1 : 1);
            if (target >= 1 && target < m_rows.RowCount() && !m_rows.Cell(target, "序号").empty())
                m_rows.Select(target);
            m_grid.Refresh();
            break;
        }
        case TillKeyAction::StoredValue: PayByStoredValue(202); break;
        case TillKeyAction::WeChat: PayByWallet(true); break;
        case TillKeyAction::Alipay: PayByWallet(false); break;
    }
    if (key->button) KeysBackAfterModal();
}

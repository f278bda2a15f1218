#include "checkoutslip/pay_form.h"

#include <cstdlib>

#include "base/host_context.h"
#include "checkoutslip/certain_pay_dlg.h"
#include "checkoutslip/host_parameters.h"
#include "platform/ui/app.h"
#include "platform/ui/window.h"

namespace {
std::function<void(CCertainPayDlg&)>& OpenedHook() {
    static std::function<void(CCertainPayDlg&)> hook;
    return hook;
}
}  // namespace

void SetPayFormOpenedHook(std::function<void(CCertainPayDlg&)> hook) {
    OpenedHook() = std::move(hook);
}

void RunPayForm(std::uint64_t parent, HostContext* ctx, PayWayList* list) {
    HostParameters& p = Params();
    p.hostContext = ctx;
    if (ctx) {
        g_pubdata = ctx;
        p.storePath = ctx->m_strAppDir + "client.db";
    }
    platform::ui::InitUi();
    {
        CCertainPayDlg form(platform::ui::FromHandle(parent));
        if (list) form.m_payWays = *list;
        form.m_strTotal = p.totalAmount;
        form.m_strSubtotal = p.subtotal;
        form.m_strFee = p.cardFee;
        form.m_strOrderMessage = p.orderMessage;
        form.m_strOrderRow = p.orderRow;
        form.m_nEntryCode = std::atoi(p.entryCodeText.c_str());
        if (p.entryCodeText == "3") form.m_strOrderNo = p.orderNumber;
        if (OpenedHook()) platform::ui::RunOnUiThread([&form] {
                if (OpenedHook()) OpenedHook()(form);
            });
        form.DoModal();
        p.result.reportedPaid = p.result.paid;
    }
}

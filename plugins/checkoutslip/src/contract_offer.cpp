#include "checkoutslip/contract_offer.h"

#include "base/host_context.h"
#include "checkoutslip/bank_web_sign_dlg.h"
#include "checkoutslip/sign_state.h"
#include "commonui/waitfor_dlg.h"
#include "platform/joining_thread.h"

bool BankContractApplies(const HostContext& ctx) {
    if (ctx.m_strMerPreGenerate == "1" && ctx.m_strMerPreUsed == "0") return false;
    return ctx.m_bPayWay[0] == 1;
}

void OfferBankContract(platform::ui::Window* owner, HostContext& ctx, const std::function<void(bool)>& around) {
    if (!BankContractApplies(ctx)) return;
    ++ctx.m_nSpare48;  // the prompt counter, shared by both cashiers
    if (ctx.m_strSpare47 == "99") {  // the agreement state, not yet asked
        SignState state;
        CWaitfordlg wait(owner);
        wait.SetGifPath(ctx.m_strAppDir + "image/checking.gif");
        platform::JoiningThread query([&](const platform::StopFlag&) {
            state = QuerySignState(ctx);
            wait.EndWait();
        });
        wait.DoModal();
        query.Join();
        if (!state.found) return;
        ctx.m_strSpare47 = state.status.substr(0, 2);
    }
    if (ctx.m_strSpare47 == "1" || ctx.m_nSpare48 >= 4) return;
    if (around) around(true);
    CBankWebSignDlg page(owner);
    page.DoModal();
    if (around) around(false);
    if (owner) owner->Invalidate();
}

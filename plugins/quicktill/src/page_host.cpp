#include "quicktill/page_host.h"

#include "base/host_context.h"
#include "checkoutslip/host_parameters.h"
#include "quicktill/till_state.h"

void ShareTillWithPages(bool cashierFrame) {
    HostParameters& p = Params();
    const TillState& t = Till();
    p.hostContext = t.hostContext;
    p.paymentLibrary = t.paymentLibrary;
    p.terminalEvent = t.terminalEvent;
    p.storePath = t.hostContext ? t.hostContext->m_strAppDir + "client.db" : std::string();
    p.siblingProduct = t.hostContext && t.hostContext->m_bPayWay[5] != 0;  // QSHOUYINPay
    p.limitFlag = t.limitCode;
    p.entryCodeText = "1";
    p.pageHost = cashierFrame ? PageHost::CashierFrame : PageHost::PayForm;
}

#include "checkoutslip/pay_form.h"

#include "base/host_context.h"
#include "checkoutslip/host_parameters.h"

void RunPayForm(std::uint64_t parent, HostContext* ctx, PayWayList* list) {
    HostParameters& p = Params();
    p.hostContext = ctx;
    if (ctx) {
        g_pubdata = ctx;
        p.storePath = ctx->m_strAppDir + "client.db";
    }
    (void)parent;
    (void)list;
    p.result.reportedPaid = p.result.paid;
}

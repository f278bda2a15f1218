// plughost <library.so> <module code> [--url URL]: loads a plug-in from a
// temporary program directory, runs the main window's setter sequence for the
// code and lists the exports it bound. With --url (the front end, e.g. a
// frontend_sim) a ledger (the order ledger, code 5, over a delivered
// client.db; the procurement ledger, code 8) is shown as the main window shows
// it, until its "<<返回" asks the host to take the page back; the payout
// plug-in (code 1001) and the fund-collection plug-in (code 1002) are shown in
// the payout panel until 返回(F5) closes it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/plugin_abi.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/window.h"
#include "plughost/payout_panel.h"
#include "plughost/plug_host.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: plughost <library.so> <module code>\n");
        return 2;
    }
    const std::filesystem::path library = argv[1];
    const int code = std::atoi(argv[2]);
    PlugHost host(library);
    if (!host.Load(library.filename().string())) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], host.module().file().c_str());
        return 1;
    }
    if (code == 1001 || code == 1002) {
        PayoutPanel panel(host);
        const std::string missing = panel.Bind();
        std::printf("missing exports: %s\n", missing.empty() ? "none" : missing.c_str());
        std::fflush(stdout);
        if (argc >= 5 && std::strcmp(argv[3], "--url") == 0) {
            HostContext& ctx = host.context();
            ctx.m_strUrl = argv[4];
            ctx.m_strMerchNo = "898100000000001";
            ctx.m_strUserId = "demo";
            if (!clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db").empty()) return 1;
            platform::ui::FromHandle(host.hostWindow())->ShowWindow(platform::ui::SW_SHOW);
            if (auto set = host.module().Get<PfnSetParamList>("SetParamList")) {
                set("URL", argv[4]);
                set("CYINSTID", "00000000");
            }
            if (!panel.Show()) return 1;
            while (panel.closeRequests() == 0) platform::ui::PumpMessagesFor(std::chrono::milliseconds(50));
            std::printf("panel closed\n");
        }
        return 0;
    }
    const ModuleSpec* spec = FindModuleSpec(code);
    if (!spec) {
        std::fprintf(stderr, "no plug-in has module code %d\n", code);
        return 2;
    }
    host.Configure(code);
    host.EveryCall(code);
    for (const char* name : spec->exports)
        std::printf("%s %s\n", name, host.module().Bound(name) ? "bound" : "missing");
    if (argc >= 5 && std::strcmp(argv[3], "--url") == 0 && (code == 5 || code == 8)) {
        HostContext& ctx = host.context();
        ctx.m_strUrl = ctx.m_strDownUrl = argv[4];
        ctx.m_strMerchNo = "898100000000001";
        ctx.m_strUserId = "demo";
        if (code == 5 && !clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db").empty()) return 1;
        auto show = host.module().Get<PfnShowLedger>(code == 5 ? "ShowOrderLedgerForm" : "ShowDialog");
        if (!show) return 1;
        bool back = false;
        const int backCode = code == 5 ? 6 : 9;
        host.SetOpenModuleAnswer([&](int got) {
            if (got != backCode) return;
            if (auto hide = host.module().Get<PfnShowOrHideWindow>("ShowOrHideWindow")) hide(0);
            back = true;
        });
        platform::ui::FromHandle(host.hostWindow())->ShowWindow(platform::ui::SW_SHOW);
        show(host.hostWindow(), &ctx, &host.payWays(), PlugHost::kLedgerX, PlugHost::kLedgerY, PlugHost::kLedgerWidth,
             PlugHost::kLedgerHeight);
        while (!back) platform::ui::PumpMessagesFor(std::chrono::milliseconds(50));
        std::printf("back to the host\n");
    }
    return 0;
}

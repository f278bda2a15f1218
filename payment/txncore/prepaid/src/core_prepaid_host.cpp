#include "core_prepaid_host.h"

#include <filesystem>

#include "core_host.h"
#include "txncore/local_param_db.h"
#include "txncore/session.h"
#include "txncore/padlink_entries.h"
#include "txncore/status.h"

namespace txncore::prepaid {

namespace {

class Host final : public PrepaidHost {
public:
    sale::SaleHost& base() override { return sale::CoreHost(); }
    const PrepaidPad& pad() override {
        static thread_local PrepaidPad api;
        const PadlinkEntries& e = Padlink();
        api.findcomport = e.findcomport;
        api.exitcomport = e.exitcomport;
        api.GetTerInf = e.GetTerInf;
        api.tellixInit = e.tellixInit;
        api.sendinitterminal_Landi = e.sendinitterminal_Landi;
        api.sendget_ICtrack = e.sendget_ICtrack;
        api.sendgetpin_Enc_new = e.sendgetpin_Enc_new;
        api.sendgetmac_Enc = e.sendgetmac_Enc;
        api.do_save = e.do_save;
        api.do_change = e.do_change;
        api.do_update = e.do_update;
        return api;
    }
    void prompt(const std::string& text) override { ShowPromptMsg(text.c_str()); }
};

}  // namespace

void ProtectTerminalStore() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path store = StoreDirectory() / kTerminalStoreFile;
    if (fs::exists(store, ec))
        fs::permissions(store, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
}

PrepaidHost& CorePrepaidHost() {
    static Host host;
    return host;
}

}  // namespace txncore::prepaid

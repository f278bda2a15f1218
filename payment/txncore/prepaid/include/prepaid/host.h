#pragma once

// What the prepaid-card and offline flows need beyond the card road's host:
// the terminal link's identity, IC track, encrypted PIN and MAC and offline
// commands, and the caller's prompt window. The exports bind it to the core.

#include <string>

#include "padlink/records.h"
#include "sale/host.h"

namespace txncore::prepaid {

struct PrepaidPad {
    int (*findcomport)() = nullptr;
    int (*exitcomport)() = nullptr;
    int (*GetTerInf)(TermIdentity*) = nullptr;
    int (*tellixInit)(int, int) = nullptr;
    int (*sendinitterminal_Landi)() = nullptr;
    int (*sendget_ICtrack)(int, int, int, const unsigned char*, const char*, char*, char*, char*,
                           char*) = nullptr;
    int (*sendgetpin_Enc_new)(int, int, unsigned char*) = nullptr;
    int (*sendgetmac_Enc)(const unsigned char*, int, unsigned char*) = nullptr;
    int (*do_save)(const OfflineTermRequest*, OfflineTermReply*) = nullptr;
    int (*do_change)(const OfflineTermRequest*, OfflineTermReply*) = nullptr;
    int (*do_update)(const OfflineTermRequest*, OfflineTermReply*) = nullptr;
};

class PrepaidHost {
public:
    virtual ~PrepaidHost() = default;
    virtual sale::SaleHost& base() = 0;
    virtual const PrepaidPad& pad() = 0;
    // The caller's message window.
    virtual void prompt(const std::string& text) = 0;
};

}  // namespace txncore::prepaid
